-- Wireshark dissector for the captures kcon writes (the monitor's "保存……" as pcapng,
-- kcon-cli --pcapng, kcon-sim --pcapng): one packet per monitor row on link type USER0 (147).
--
-- A packet is a small header written by the console, then the bytes on the serial line:
--   byte 0     format version (1)
--   byte 1     kind: 0 command, 1 reply, 2 data, 3 line event
--   byte 2     line state: bit 0 DTR, bit 1 RTS
--   byte 3     0
--   bytes 4-5  length N of the console's meaning, big-endian
--   N bytes    what the console made of the bytes, UTF-8
--   the rest   the bytes on the line
-- The direction is in the packet's flags (outbound: PC to module).
--
-- The fields, their labels and this dissector's own decoding are in English, as Wireshark's
-- are; what the console made of the bytes stays as written, in the language of the program
-- that wrote the capture (kcon.console_meaning). Frequencies are numbers in kHz and the passive
-- address the number its two characters spell, so that display filters compare them:
--   kcon.tx == 433925     kcon.rx > 434000     kcon.address == 10
-- A packet too short for what its header says is marked malformed, never a Lua error.

local kcon = Proto("kcon", "K-series radio module serial link (kcon)")

local kinds = { [0] = "Command", [1] = "Reply", [2] = "Data", [3] = "Line" }

local f = kcon.fields
f.version = ProtoField.uint8("kcon.version", "Format version")
f.kind = ProtoField.uint8("kcon.kind", "Kind", base.DEC, kinds)
f.dtr = ProtoField.bool("kcon.dtr", "DTR", 8, nil, 0x01)
f.rts = ProtoField.bool("kcon.rts", "RTS", 8, nil, 0x02)
f.meaning_length = ProtoField.uint16("kcon.meaning_length", "Console's reading length")
f.console_meaning = ProtoField.string("kcon.console_meaning", "Console's reading", base.UNICODE)
f.bytes = ProtoField.bytes("kcon.bytes", "Line bytes", base.SPACE)
f.direction = ProtoField.string("kcon.direction", "Direction")
f.frame = ProtoField.string("kcon.frame", "Frame")
f.lead = ProtoField.uint8("kcon.lead", "Lead byte", base.HEX)
f.code = ProtoField.uint8("kcon.code", "Code", base.HEX)
f.operation = ProtoField.uint8("kcon.operation", "Operation", base.HEX,
    { [1] = "Set", [2] = "Query" })
f.tx = ProtoField.uint32("kcon.tx", "Transmit frequency (kHz)", base.DEC)
f.rx = ProtoField.uint32("kcon.rx", "Receive frequency (kHz)", base.DEC)
f.value = ProtoField.string("kcon.value", "Value")
f.address = ProtoField.uint8("kcon.address", "Passive address", base.DEC)
f.length = ProtoField.uint8("kcon.length", "Data length")

local malformed = ProtoExpert.new("kcon.malformed", "Malformed kcon packet",
    expert.group.MALFORMED, expert.severity.ERROR)
local odd_value = ProtoExpert.new("kcon.odd_value", "A value no module sends",
    expert.group.PROTOCOL, expert.severity.WARN)
kcon.experts = { malformed, odd_value }

-- The module's items by code: name, and how a value byte reads. The names are those of the
-- console's monitor in English.
local LEAD = 0xD7
local PRESENCE_QUERY, PRESENCE_REPLY = 0xFE, 0xFD
local FREQUENCY, MODE, ADDRESS, VERSION = 0xFF, 0xF8, 0xE2, 0xEC
local DATA_BITS, BAUD, WORK_FORM, STATION = 0xAB, 0xF2, 0xA5, 0xA2
local PATTERN_START, PATTERN_STOP = 0xA9, 0xA8

local function choice(zero, other)
    return function(v) if v == 0 then return zero else return other end end
end

local speeds = { [3] = 1200, [4] = 2400, [5] = 4800, [6] = 9600, [7] = 14400, [8] = 19200,
                 [9] = 28800, [10] = 38400, [11] = 57600 }

local items = {
    [FREQUENCY] = { name = "Frequency", set_bytes = 6 },
    [MODE] = { name = "Mode", set_bytes = 1, text = choice("Active mode", "Passive mode") },
    [ADDRESS] = { name = "Passive Address", set_bytes = 2 },
    [DATA_BITS] = { name = "Data Bits", set_bytes = 2, text = choice("Eight-bit", "Nine-bit") },
    [BAUD] = { name = "Module Baud Rate", set_bytes = 1, text = function(v)
        if speeds[v] then return speeds[v] .. " bps" end
        return string.format("Unknown code %02X", v)
    end },
    [WORK_FORM] = { name = "Work Form", set_bytes = 1, text = choice("Normal", "Power saving") },
    [STATION] = { name = "Station", set_bytes = 1, text = choice("Master", "Slave") },
}
local plain = { [PRESENCE_QUERY] = "Presence query", [VERSION] = "Query Version",
                [PATTERN_START] = "TX 1010", [PATTERN_STOP] = "Stop 1010" }

-- Three BCD bytes as kHz (22 91 00 is 433.925 MHz: "433925"); nil when a digit is not decimal.
local function khz(tvb)
    local digits = string.format("%02X%02X%02X", tvb(0, 1):uint(), tvb(1, 1):uint(), tvb(2, 1):uint())
    if not digits:match("^%d+$") then return nil, digits end
    return tonumber(digits), digits
end

local function mhz_text(digits)
    return digits:sub(1, 3) .. "." .. digits:sub(4)
end

-- Transmit and receive frequency: fields in kHz, the text in MHz as the monitor words it.
local function frequency_value(tree, tvb)
    local texts = {}
    for i, field in ipairs({ f.tx, f.rx }) do
        local range = tvb((i - 1) * 3, 3)
        local value, digits = khz(range)
        if value then
            tree:add(field, range, value)
        else
            tree:add_proto_expert_info(odd_value, "Frequency digits that are not decimal: " .. digits)
        end
        texts[i] = mhz_text(digits)
    end
    return "TX " .. texts[1] .. " MHz, RX " .. texts[2] .. " MHz"
end

-- Two characters that spell the address in hexadecimal ("0A": 10), as status reports it.
local function address_value(tree, range)
    local characters = range:raw()
    if characters:match("^%x%x$") then
        local value = tonumber(characters, 16)
        tree:add(f.address, range, value)
        return tostring(value)
    end
    tree:add_proto_expert_info(odd_value, "Address characters that are not hex digits")
    return string.format("%02X:%02X:", range(0, 1):uint(), range(1, 1):uint())
end

-- A frame the console sent: "Query Mode", "Set Frequency: TX 433.925 MHz, RX 433.875 MHz".
local function sent_frame(tree, tvb)
    local n = tvb:len()
    if n < 2 or tvb(0, 1):uint() ~= LEAD then return nil end
    local code = tvb(1, 1):uint()
    tree:add(f.lead, tvb(0, 1))
    tree:add(f.code, tvb(1, 1))
    if plain[code] then
        if n == 2 then return plain[code] end
        return nil
    end
    local item = items[code]
    if not item or n < 3 then return nil end
    local op = tvb(2, 1):uint()
    tree:add(f.operation, tvb(2, 1))
    if op == 2 and n == 3 then return "Query " .. item.name end
    if op ~= 1 or n ~= 3 + item.set_bytes then return nil end
    local values = tvb(3)
    local value
    if code == FREQUENCY then
        value = frequency_value(tree, values)
    elseif code == ADDRESS then
        value = address_value(tree, values(0, 2))
    else
        value = item.text(values(0, 1):uint())
    end
    tree:add(f.value, values, value)
    return "Set " .. item.name .. ": " .. value
end

-- A reply from the module: "Frequency: TX …", "Mode: Active mode",
-- "Passive answer, address 10: 3 bytes of data".
local function reply_frame(tree, tvb)
    local n = tvb:len()
    if n >= 5 and tvb(0, 1):uint() == 0x21 and tvb(n - 1, 1):uint() == 0x0D then
        local address = address_value(tree, tvb(1, 2))
        local c = tvb(3, 1):uint()
        local answer = "Passive answer, address " .. address .. ": "
        if n == 5 then
            if c == 0x30 then return answer .. "memory empty" end
            if c == 0x31 then return answer .. "memory holds data" end
            if c == 0 then return answer .. "no data" end
        end
        tree:add(f.length, tvb(3, 1))
        return answer .. c .. " bytes of data"
    end
    if n < 2 or tvb(0, 1):uint() ~= LEAD then return nil end
    local code = tvb(1, 1):uint()
    tree:add(f.lead, tvb(0, 1))
    tree:add(f.code, tvb(1, 1))
    if code == PRESENCE_REPLY and n == 2 then return "Presence reply" end
    if code == VERSION and n == 13 then
        local version = tvb(2, 11):raw()
        tree:add(f.value, tvb(2, 11), version)
        return "Version: " .. version
    end
    local item = items[code]
    if not item then return nil end
    local value
    if code == FREQUENCY and n == 9 then
        value = frequency_value(tree, tvb(3, 6))
    elseif code == ADDRESS and n == 5 then
        value = address_value(tree, tvb(3, 2))
    elseif code ~= FREQUENCY and code ~= ADDRESS and n == 4 then
        value = item.text(tvb(3, 1):uint())
    else
        return nil
    end
    tree:add(f.value, tvb(3), value)
    return item.name .. ": " .. value
end

local directions = { [0] = "PC→Module", [1] = "Module→PC" }

function kcon.dissector(tvb, pinfo, root)
    pinfo.cols.protocol = "kcon"
    local tree = root:add(kcon, tvb())
    local direction = directions[pinfo.p2p_dir] or "Line"
    tree:add(f.direction, direction)
    if tvb:len() < 6 then
        tree:add_proto_expert_info(malformed, "Shorter than the 6-byte header")
        pinfo.cols.info = direction .. " [Malformed]"
        return tvb:len()
    end
    tree:add(f.version, tvb(0, 1))
    tree:add(f.kind, tvb(1, 1))
    tree:add(f.dtr, tvb(2, 1))
    tree:add(f.rts, tvb(2, 1))
    local length_item = tree:add(f.meaning_length, tvb(4, 2))
    local meaning_length = tvb(4, 2):uint()
    local first = 6 + meaning_length
    if first > tvb:len() then
        length_item:add_proto_expert_info(malformed, string.format(
            "The console's reading of %d bytes runs past the packet's end (%d bytes)",
            meaning_length, tvb:len()))
        pinfo.cols.info = direction .. " [Malformed]"
        return tvb:len()
    end
    local meaning = ""
    if meaning_length > 0 then
        meaning = tvb(6, meaning_length):string(ENC_UTF_8)
        tree:add(f.console_meaning, tvb(6, meaning_length), meaning)
    end
    local kind = tvb(1, 1):uint()
    local frame = nil
    if tvb:len() > first then
        local line = tvb(first)
        local bytes = tree:add(f.bytes, line)
        if kind == 0 and pinfo.p2p_dir == 0 then
            frame = sent_frame(bytes, line)
        elseif kind == 1 and pinfo.p2p_dir == 1 then
            frame = reply_frame(bytes, line)
        elseif kind == 2 and pinfo.p2p_dir == 0 and line:len() >= 5 and line(0, 1):uint() == 0x24 then
            address_value(bytes, line(1, 2))
            bytes:add(f.length, line(4, 1))
        end
    end
    if frame then
        tree:add(f.frame, frame)
        pinfo.cols.info = direction .. " " .. frame
    else
        pinfo.cols.info = direction .. " " .. (kinds[kind] or "Unknown kind") .. ": " .. meaning
    end
    return tvb:len()
end

local encaps = wtap_encaps or wtap
DissectorTable.get("wtap_encap"):add(encaps.USER0, kcon)
