/*
 * Builds the set-up dialog's numbered port choices from the pinned port map and the machine's
 * device listing, and keeps the serial link's map in step with them. numberPorts first places each
 * pinned number, matching it against the listing by path or canonical path and removing each
 * match. It sorts the remaining devices, adapters before on-board ports, and gives them the lowest
 * free numbers. Empty numbers up to the count become on-board device entries. PortList::refresh
 * runs this on each call, hands the result to the link and reports whether the choices changed.
 */
#include "core/port_list.h"

#include "core/serial_link.h"
#include "core/texts.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <tuple>

namespace kcon::core {

namespace {

using platform::SerialDeviceInfo;
using Presence = PortChoice::Presence;

// Strips the prefix only when it leads: "/dev/ttyUSB0" gives "ttyUSB0", and any other path stays
// whole.
QString shortName(const QString& device) {
    static const QString devPrefix = QStringLiteral("/dev/");
    return device.startsWith(devPrefix) ? device.mid(devPrefix.size()) : device;
}

// A pinned path may be a link to what the machine lists (/dev/serial/by-id/...).
bool sameDevice(const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    // canonicalFilePath is empty for a path that does not exist, so two missing paths never match
    // through it.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// Any device with a vendor id counts as an adapter, and so does a ttyUSB or ttyACM name without
// one.
bool isAdapter(const SerialDeviceInfo& info) {
    const QString name = shortName(info.device);
    return info.vendorId.has_value() || name.startsWith(QLatin1String("ttyUSB")) ||
           name.startsWith(QLatin1String("ttyACM"));
}

// "ttyS2" before "ttyS10": the name without its trailing digits, then their value.
std::tuple<QString, qint64, QString> naturalKey(const QString& device) {
    // digits ends at the first trailing digit. "ttyS10" gives ("ttyS", 10) and "ttyS2" gives
    // ("ttyS", 2), so ttyS2 sorts first. A name with no trailing digits gets -1 and goes before
    // numbered names of the same stem. The whole name breaks ties such as "ttyS02" against
    // "ttyS2".
    qsizetype digits = device.size();
    while (digits > 0 && device.at(digits - 1).isDigit()) {
        --digits;
    }
    const QString stem = device.left(digits);
    const qint64 number = digits < device.size() ? device.mid(digits).toLongLong() : -1;
    return {stem, number, device};
}

// Adapters in the order of their stable names (maker, product, serial number, as
// /dev/serial/by-id spells them), so that the same adapter keeps its number whatever tty it
// gets; two alike without serial numbers in the order of their ttys.
bool adapterLess(const SerialDeviceInfo& a, const SerialDeviceInfo& b) {
    // Maker and product compare without regard to case, while serial numbers compare exactly; the
    // device's natural key decides last.
    const auto key = [](const SerialDeviceInfo& info) {
        return std::make_tuple(info.manufacturer.toCaseFolded(), info.description.toCaseFolded(),
                               info.serialNumber, naturalKey(info.device));
    };
    return key(a) < key(b);
}

QString identityOf(const SerialDeviceInfo& info) {
    // Both ids are padded to four hex digits: vendor 0x1a and product 0x2b give "usb:001a:002b:"
    // followed by the serial number.
    if (!info.serialNumber.isEmpty() && info.vendorId && info.productId) {
        return QStringLiteral("usb:%1:%2:%3")
            .arg(*info.vendorId, 4, 16, QLatin1Char('0'))
            .arg(*info.productId, 4, 16, QLatin1Char('0'))
            .arg(info.serialNumber);
    }
    return info.device;
}

PortChoice makeChoice(int number, const QString& device, const QString& description,
                      Presence presence) {
    PortChoice choice;
    choice.number = number;
    choice.device = device;
    choice.description = description;
    // The device path is the default identity; foundChoice replaces it for listed devices.
    choice.identity = device;
    choice.presence = presence;
    return choice;
}

PortChoice foundChoice(int number, const SerialDeviceInfo& info) {
    PortChoice choice = makeChoice(number, info.device, info.description, Presence::Found);
    choice.identity = identityOf(info);
    choice.accessible = info.accessible;
    return choice;
}

}  // namespace

std::vector<PortChoice> numberPorts(const platform::PortMap& pinned,
                                    const std::vector<SerialDeviceInfo>& found, int minimumCount) {
    std::map<int, PortChoice> numbered;
    // The list is a working copy so that each listed device is taken at most once. A second pin
    // naming the same device finds nothing and stays Named.
    std::vector<SerialDeviceInfo> unpinned = found;
    for (const auto& [number, entry] : pinned.entries()) {
        const QString& device = entry.device;
        const auto listed = std::find_if(unpinned.begin(), unpinned.end(), [&](const auto& info) {
            return sameDevice(device, info.device);
        });
        if (listed == unpinned.end()) {
            numbered[number] = makeChoice(number, entry.device, entry.description, Presence::Named);
            continue;
        }
        PortChoice choice = foundChoice(number, *listed);
        // Presence, identity and accessibility come from the listing, but the path keeps the pin's
        // spelling, such as a by-id link.
        choice.device = entry.device;  // as the operator named it
        if (!entry.description.isEmpty()) {
            choice.description = entry.description;
        }
        numbered[number] = choice;
        unpinned.erase(listed);
    }

    // The partition puts adapters first, and onBoard marks the first on-board port.
    const auto onBoard = std::stable_partition(unpinned.begin(), unpinned.end(), isAdapter);
    std::sort(unpinned.begin(), onBoard, adapterLess);
    std::sort(onBoard, unpinned.end(), [](const auto& a, const auto& b) {
        return naturalKey(a.device) < naturalKey(b.device);
    });
    // next carries across devices and skips pinned numbers. With pins at 1 and 3, two found
    // devices get 2 and 4.
    int next = 1;
    for (const SerialDeviceInfo& info : unpinned) {
        while (numbered.count(next) != 0) {
            ++next;
        }
        numbered[next] = foundChoice(next, info);
    }

    // The list reaches the highest number used if that exceeds the minimum. A pin at 12 with
    // minimum 8 gives 12 entries.
    const int count = std::max(minimumCount, numbered.empty() ? 0 : numbered.rbegin()->first);
    std::vector<PortChoice> choices;
    for (int number = 1; number <= count; ++number) {
        if (const auto it = numbered.find(number); it != numbered.end()) {
            choices.push_back(it->second);
            continue;
        }
        const QString device = platform::PortMap::onBoardDevice(number);
        // The same on-board port listed under another number is there, only not here.
        const bool listedElsewhere = std::any_of(found.begin(), found.end(), [&](const auto& info) {
            return sameDevice(device, info.device);
        });
        choices.push_back(makeChoice(number, device, QString(),
                                     listedElsewhere ? Presence::Named : Presence::NotFound));
    }
    return choices;
}

platform::PortMap portMapOf(const std::vector<PortChoice>& choices) {
    platform::PortMap map;
    for (const PortChoice& choice : choices) {
        map.setDevice(choice.number, choice.device, choice.description);
    }
    return map;
}

QString portItemText(const PortChoice& choice) {
    static const QString gap = QStringLiteral("  ");
    QString text = QString::number(choice.number) + gap + shortName(choice.device);
    if (!choice.description.isEmpty()) {
        text += gap + choice.description;
    }
    if (choice.presence == Presence::NotFound) {
        text += gap + texts::kPortNotFoundMark;
    } else if (!choice.accessible) {
        text += gap + texts::kPortDeniedMark;
    }
    return text;
}

PortList::PortList(SerialLink& link, const platform::PortEnumeration* enumeration,
                   platform::PortMap pinned)
    : m_link(link), m_enumeration(enumeration), m_pinned(std::move(pinned)) {}

bool PortList::refresh() {
    std::vector<PortChoice> choices;
    if (m_enumeration != nullptr) {
        const std::vector<SerialDeviceInfo> found = m_enumeration->availablePorts();
        // This is true only when the listing is empty and nothing is pinned.
        m_nothingFound = found.empty() && m_pinned.entries().empty();
        choices = numberPorts(m_pinned, found, kOfferedNumbers);
        // The link receives the map on every refresh, even when the choices are unchanged.
        m_link.setPortMap(portMapOf(choices));
    } else {
        // Without an enumeration, the link decides each number's device, and every entry is Named.
        for (int number = 1; number <= kOfferedNumbers; ++number) {
            const QString device = m_link.deviceFor(number);
            choices.push_back(makeChoice(number, device, QString(), Presence::Named));
        }
    }
    // The defaulted == compares every field, so a change in accessibility alone counts as a
    // change.
    if (choices == m_choices) {
        return false;
    }
    m_choices = std::move(choices);
    return true;
}

const PortChoice* PortList::choice(int number) const {
    const auto it = std::find_if(m_choices.begin(), m_choices.end(),
                                 [number](const PortChoice& c) { return c.number == number; });
    // The pointer refers into m_choices and no longer holds once a later refresh replaces the
    // vector.
    return it == m_choices.end() ? nullptr : &*it;
}

}  // namespace kcon::core
