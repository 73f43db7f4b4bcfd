/*
 * Keeps the global hot key in the user defaults as a compact JSON object and maps macOS virtual
 * key codes to the names the interface shows. Loading decodes the stored string strictly, then
 * replaces anything that fails canBeGlobal with the default; saving writes both numbers back. The
 * key-name table, the offered key list and the function-key test are all built from the same
 * F1–F20 code list, so their function keys agree.
 */
#include "HotkeySettingsManager.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {
// The macOS virtual key codes of the function keys F1 to F20, in order.
constexpr quint32 functionKeyCodes[]
    = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

// macOS virtual key codes and their names. Codes 10, 52 and 54 have none, nor those above 63
// but the function keys'.
const std::vector<std::pair<quint32, QString>> keyNames = [] {
    // Built once at static initialization; the function keys are appended after the fixed entries,
    // so F1 gets code 122 and F20 code 90, the first and last entries of functionKeyCodes.
    std::vector<std::pair<quint32, QString>> names {
        {0, QStringLiteral("A")},
        {1, QStringLiteral("S")},
        {2, QStringLiteral("D")},
        {3, QStringLiteral("F")},
        {4, QStringLiteral("H")},
        {5, QStringLiteral("G")},
        {6, QStringLiteral("Z")},
        {7, QStringLiteral("X")},
        {8, QStringLiteral("C")},
        {9, QStringLiteral("V")},
        {11, QStringLiteral("B")},
        {12, QStringLiteral("Q")},
        {13, QStringLiteral("W")},
        {14, QStringLiteral("E")},
        {15, QStringLiteral("R")},
        {16, QStringLiteral("Y")},
        {17, QStringLiteral("T")},
        {18, QStringLiteral("1")},
        {19, QStringLiteral("2")},
        {20, QStringLiteral("3")},
        {21, QStringLiteral("4")},
        {22, QStringLiteral("6")},
        {23, QStringLiteral("5")},
        {24, QStringLiteral("=")},
        {25, QStringLiteral("9")},
        {26, QStringLiteral("7")},
        {27, QStringLiteral("-")},
        {28, QStringLiteral("8")},
        {29, QStringLiteral("0")},
        {30, QStringLiteral("]")},
        {31, QStringLiteral("O")},
        {32, QStringLiteral("U")},
        {33, QStringLiteral("[")},
        {34, QStringLiteral("I")},
        {35, QStringLiteral("P")},
        {36, QStringLiteral("Enter")},
        {37, QStringLiteral("L")},
        {38, QStringLiteral("J")},
        {39, QStringLiteral("'")},
        {40, QStringLiteral("K")},
        {41, QStringLiteral(";")},
        {42, QStringLiteral("\\")},
        {43, QStringLiteral(",")},
        {44, QStringLiteral("/")},
        {45, QStringLiteral("N")},
        {46, QStringLiteral("M")},
        {47, QStringLiteral(".")},
        {48, QStringLiteral("Tab")},
        {49, QStringLiteral("Space")},
        {50, QStringLiteral("`")},
        {51, QStringLiteral("Backspace")},
        {53, QStringLiteral("Esc")},
        {55, QString(QChar(0x2318))},
        {56, QStringLiteral("Shift")},
        {57, QStringLiteral("CapsLock")},
        {58, QStringLiteral("Option")},
        {59, QStringLiteral("Control")},
        {60, QStringLiteral("Right Shift")},
        {61, QStringLiteral("Right Option")},
        {62, QStringLiteral("Right Control")},
        {63, QStringLiteral("Fn")},
    };
    // i + 1 turns the zero-based index into the key's number: index 0 gives "F1".
    for (std::size_t i = 0; i < std::size(functionKeyCodes); ++i)
        names.emplace_back(functionKeyCodes[i], QStringLiteral("F%1").arg(i + 1));
    return names;
}();

// A JSON number that is a whole value in the range of an unsigned 32-bit integer.
std::optional<quint32> unsignedField(const QJsonObject &object, const QString &key)
{
    // A missing key gives an undefined value, which also fails isDouble, so absent and non-numeric
    // fields are treated alike.
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range test comes first because casting a negative or too large double to quint32 is
    // undefined; the round-trip comparison then rejects fractions, e.g. 9.5 casts to 9, which
    // differs.
    if (number < 0 || number > std::numeric_limits<quint32>::max()
        || number != static_cast<double>(static_cast<quint32>(number)))
        return std::nullopt;
    return static_cast<quint32>(number);
}

std::optional<HotkeySettings> decode(const QString &json)
{
    // Invalid JSON gives a null document and a JSON array is not an object; both end in nullopt.
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto keyCode = unsignedField(object, QStringLiteral("keyCode"));
    const auto modifiers = unsignedField(object, QStringLiteral("modifiers"));
    // Both fields are required; extra fields are ignored and any whole 32-bit values are accepted,
    // even a key code without a name.
    if (!keyCode || !modifiers)
        return std::nullopt;
    return HotkeySettings {*keyCode, *modifiers};
}

QString describe(const HotkeySettings &settings)
{
    // Raw numbers rather than key names, so a code without a name still logs exactly.
    return QStringLiteral("keyCode=%1, modifiers=%2").arg(settings.keyCode).arg(settings.modifiers);
}
} // namespace

HotkeySettingsManager::HotkeySettingsManager(UserDefaults &defaults)
    : m_defaults(defaults)
{ }

HotkeySettingsManager &HotkeySettingsManager::shared()
{
    // Created on first call and bound to the standard defaults for the rest of the run.
    static HotkeySettingsManager instance(UserDefaults::standard());
    return instance;
}

const QStringList &HotkeySettingsManager::availableKeys()
{
    // Built once: 26 letters, 10 digits, 14 named keys and 20 function keys. Each name also occurs
    // in keyNames, so keyCode() finds a code for every entry; modifier keys, Backspace, Esc and
    // CapsLock are named there but not offered.
    static const QStringList keys = [] {
        QStringList names;
        for (char c = 'A'; c <= 'Z'; ++c)
            names.append(QString(QChar(c)));
        for (char c = '0'; c <= '9'; ++c)
            names.append(QString(QChar(c)));
        names << QStringLiteral("-") << QStringLiteral("=") << QStringLiteral("[")
              << QStringLiteral("]") << QStringLiteral(";") << QStringLiteral("'")
              << QStringLiteral(",") << QStringLiteral(".") << QStringLiteral("/")
              << QStringLiteral("`") << QStringLiteral("\\") << QStringLiteral("Enter")
              << QStringLiteral("Tab") << QStringLiteral("Space");
        for (std::size_t i = 0; i < std::size(functionKeyCodes); ++i)
            names.append(QStringLiteral("F%1").arg(i + 1));
        return names;
    }();
    return keys;
}

QString HotkeySettingsManager::keyName(quint32 keyCode)
{
    // Linear search over the table; the first entry with the code wins.
    for (const auto &[code, name] : keyNames) {
        if (code == keyCode)
            return name;
    }
    return QStringLiteral("Unknown");
}

std::optional<quint32> HotkeySettingsManager::keyCode(const QString &name)
{
    // Exact, case-sensitive comparison: "space" finds nothing, "Space" gives 49.
    for (const auto &[code, keyName] : keyNames) {
        if (keyName == name)
            return code;
    }
    return std::nullopt;
}

bool HotkeySettingsManager::isFunctionKey(quint32 keyCode)
{
    return std::find(std::begin(functionKeyCodes), std::end(functionKeyCodes), keyCode)
        != std::end(functionKeyCodes);
}

HotkeySettings HotkeySettingsManager::loadSettings() const
{
    const auto stored = m_defaults.stringValue(kHotkeySettingsKey);
    // An absent string skips decoding; a string that fails decode() takes the same default path as
    // no string.
    if (const auto settings = stored ? decode(*stored) : std::nullopt) {
        logLine(QStringLiteral("Loaded hotkey settings from UserDefaults: ") + describe(*settings));
        // The load is logged before this test, so a rejected combination still shows its numbers
        // in the log.
        if (settings->canBeGlobal())
            return *settings;
        // A key without Super, Ctrl or Alt would be taken from every application.
        logLine(QStringLiteral("Stored hotkey has no Super, Ctrl or Alt, using defaults"));
        return HotkeySettings {};
    }
    logLine(QStringLiteral("No saved settings found, using defaults"));
    return HotkeySettings {};
}

bool HotkeySettingsManager::saveSettings(const HotkeySettings &settings)
{
    // qint64 holds every quint32 value exactly, so the number written reads back through
    // unsignedField unchanged; e.g. keyCode 9 is stored as "keyCode":9.
    const QJsonObject object {{QStringLiteral("keyCode"), qint64(settings.keyCode)},
                              {QStringLiteral("modifiers"), qint64(settings.modifiers)}};
    // Success is logged only after setString reports it; the caller learns of a failed write from
    // the false return.
    if (!m_defaults.setString(
            kHotkeySettingsKey,
            QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)))) {
        logLine(QStringLiteral("Failed to save hotkey settings: ")
                + m_defaults.writeFailureDescription());
        return false;
    }
    logLine(QStringLiteral("Saved hotkey settings to UserDefaults: ") + describe(settings));
    return true;
}
