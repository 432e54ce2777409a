-- Wireshark dissector for the captures kcon writes (the monitor's "保存……" as .pcapng,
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
-- The direction is in the packet's flags (outbound: PC to module). The module's frames are
-- decoded here with the names and values the console's monitor shows.

local kcon = Proto("kcon", "K-series radio module serial link (kcon)")

local kinds = { [0] = "命令", [1] = "应答", [2] = "数据", [3] = "线路" }

local f = kcon.fields
f.version = ProtoField.uint8("kcon.version", "Format version")
f.kind = ProtoField.uint8("kcon.kind", "Kind", base.DEC, kinds)
f.dtr = ProtoField.bool("kcon.dtr", "DTR", 8, nil, 0x01)
f.rts = ProtoField.bool("kcon.rts", "RTS", 8, nil, 0x02)
f.console_meaning = ProtoField.string("kcon.console_meaning", "Console's reading", base.UNICODE)
f.bytes = ProtoField.bytes("kcon.bytes", "Line bytes", base.SPACE)
f.direction = ProtoField.string("kcon.direction", "Direction", base.UNICODE)
f.frame = ProtoField.string("kcon.frame", "Frame", base.UNICODE)
f.lead = ProtoField.uint8("kcon.lead", "Lead byte", base.HEX)
f.code = ProtoField.uint8("kcon.code", "Code", base.HEX)
f.operation = ProtoField.uint8("kcon.operation", "Operation", base.HEX,
    { [1] = "设置", [2] = "查询" })
f.tx = ProtoField.string("kcon.tx", "Transmit MHz")
f.rx = ProtoField.string("kcon.rx", "Receive MHz")
f.value = ProtoField.string("kcon.value", "Value", base.UNICODE)
f.address = ProtoField.string("kcon.address", "Passive address")
f.length = ProtoField.uint8("kcon.length", "Data length")

-- The module's items by code: name, and how a value byte reads.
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
    [FREQUENCY] = { name = "频率", set_bytes = 6 },
    [MODE] = { name = "工作模式", set_bytes = 1, text = choice("主动模式", "被动模式") },
    [ADDRESS] = { name = "被动地址", set_bytes = 2 },
    [DATA_BITS] = { name = "数据位", set_bytes = 2, text = choice("八位方式", "九位方式") },
    [BAUD] = { name = "模块串口速率", set_bytes = 1, text = function(v)
        if speeds[v] then return speeds[v] .. " bps" end
        return string.format("未知代码 %02X", v)
    end },
    [WORK_FORM] = { name = "工作形式", set_bytes = 1, text = choice("普通形式", "省电形式") },
    [STATION] = { name = "主从站点", set_bytes = 1, text = choice("主站", "从站") },
}
local plain = { [PRESENCE_QUERY] = "在线查询", [VERSION] = "查询版本",
                [PATTERN_START] = "发射1010", [PATTERN_STOP] = "停发1010" }

-- Six BCD digits as "433.925".
local function frequency(tvb)
    local digits = string.format("%02X%02X%02X", tvb(0, 1):uint(), tvb(1, 1):uint(), tvb(2, 1):uint())
    return digits:sub(1, 3) .. "." .. digits:sub(4)
end

local function frequency_value(tree, tvb)
    local tx, rx = frequency(tvb(0, 3)), frequency(tvb(3, 3))
    tree:add(f.tx, tvb(0, 3), tx)
    tree:add(f.rx, tvb(3, 3), rx)
    return "发射 " .. tx .. " MHz 接收 " .. rx .. " MHz"
end

-- A frame the console sent: "查询工作模式", "设置频率 发射 433.925 MHz 接收 433.875 MHz".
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
    if op == 2 and n == 3 then return "查询" .. item.name end
    if op ~= 1 or n ~= 3 + item.set_bytes then return nil end
    local values = tvb(3)
    local value
    if code == FREQUENCY then
        value = frequency_value(tree, values)
    elseif code == ADDRESS then
        value = values:raw()
    else
        value = item.text(values(0, 1):uint())
    end
    tree:add(f.value, values, value)
    return "设置" .. item.name .. " " .. value
end

local function hex_groups(tvb)
    local out = ""
    for i = 0, tvb:len() - 1 do out = out .. string.format("%02X:", tvb(i, 1):uint()) end
    return out
end

-- A reply from the module: "频率 发射 …", "工作模式 主动模式", "被动应答 地址 30:41: 数据 3 字节".
local function reply_frame(tree, tvb)
    local n = tvb:len()
    if n >= 5 and tvb(0, 1):uint() == 0x21 and tvb(n - 1, 1):uint() == 0x0D then
        local address = hex_groups(tvb(1, 2))
        tree:add(f.address, tvb(1, 2), address)
        local c = tvb(3, 1):uint()
        if n == 5 then
            if c == 0x30 then return "被动应答 地址 " .. address .. " 内存无数据" end
            if c == 0x31 then return "被动应答 地址 " .. address .. " 内存有数据" end
            if c == 0 then return "被动应答 地址 " .. address .. " 无数据" end
        end
        tree:add(f.length, tvb(3, 1))
        return "被动应答 地址 " .. address .. " 数据 " .. c .. " 字节"
    end
    if n < 2 or tvb(0, 1):uint() ~= LEAD then return nil end
    local code = tvb(1, 1):uint()
    tree:add(f.lead, tvb(0, 1))
    tree:add(f.code, tvb(1, 1))
    if code == PRESENCE_REPLY and n == 2 then return "在线应答" end
    if code == VERSION and n == 13 then
        local version = tvb(2, 11):raw()
        tree:add(f.value, tvb(2, 11), version)
        return "版本 " .. version
    end
    local item = items[code]
    if not item then return nil end
    local value
    if code == FREQUENCY and n == 9 then
        value = frequency_value(tree, tvb(3, 6))
    elseif code == ADDRESS and n == 5 then
        value = hex_groups(tvb(3, 2))
    elseif code ~= FREQUENCY and code ~= ADDRESS and n == 4 then
        value = item.text(tvb(3, 1):uint())
    else
        return nil
    end
    tree:add(f.value, tvb(3), value)
    return item.name .. " " .. value
end

function kcon.dissector(tvb, pinfo, root)
    if tvb:len() < 6 then return 0 end
    pinfo.cols.protocol = "kcon"
    local tree = root:add(kcon, tvb())
    tree:add(f.version, tvb(0, 1))
    tree:add(f.kind, tvb(1, 1))
    tree:add(f.dtr, tvb(2, 1))
    tree:add(f.rts, tvb(2, 1))
    local meaning_length = tvb(4, 2):uint()
    local meaning = ""
    if meaning_length > 0 then
        meaning = tvb(6, meaning_length):string(ENC_UTF_8)
        tree:add(f.console_meaning, tvb(6, meaning_length), meaning)
    end
    local kind = tvb(1, 1):uint()
    local direction = "线路"
    if pinfo.p2p_dir == 0 then direction = "PC→模块" elseif pinfo.p2p_dir == 1 then direction = "模块→PC" end
    tree:add(f.direction, direction)
    local frame = nil
    local first = 6 + meaning_length
    if tvb:len() > first then
        local line = tvb(first)
        local bytes = tree:add(f.bytes, line)
        if kind == 0 and pinfo.p2p_dir == 0 then
            frame = sent_frame(bytes, line)
        elseif kind == 1 and pinfo.p2p_dir == 1 then
            frame = reply_frame(bytes, line)
        elseif kind == 2 and pinfo.p2p_dir == 0 and line:len() >= 5 and line(0, 1):uint() == 0x24 then
            bytes:add(f.address, line(1, 2), line(1, 2):raw())
            bytes:add(f.length, line(4, 1))
        end
    end
    if frame then tree:add(f.frame, frame) end
    pinfo.cols.info = direction .. " " .. (frame or meaning)
    return tvb:len()
end

local encaps = wtap_encaps or wtap
DissectorTable.get("wtap_encap"):add(encaps.USER0, kcon)
