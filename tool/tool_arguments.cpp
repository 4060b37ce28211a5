/*
 * Splits an argument list in one left-to-right pass, checking each option against the caller's
 * rules. Parsing stops at the first mistake and keeps what was gathered so far, so the error must
 * be checked before options or operands are used. The lookups then read the finished map.
 */
#include "tool_arguments.h"

#include <algorithm>

namespace quillary {

std::optional<QString> ParsedArguments::value(const QString& name) const {
    const auto found = options.find(name);
    // A flag is stored with an empty list, so has() is true for it while this returns nothing.
    if (found == options.end() || found->second.isEmpty()) return std::nullopt;
    return found->second.back();
}

QStringList ParsedArguments::values(const QString& name) const {
    const auto found = options.find(name);
    return found == options.end() ? QStringList() : found->second;
}

ParsedArguments parseArguments(const QStringList& arguments, const std::vector<OptionRule>& rules) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Tested ahead of "--", so a second "--" becomes an operand.
        if (optionsEnded || argument == QLatin1String("-") ||
            !argument.startsWith(QLatin1Char('-'))) {
            parsed.operands << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name;
        std::optional<QString> inlineValue;
        if (argument == QLatin1String("-h")) {
            name = QStringLiteral("help");
        } else if (argument.startsWith(QLatin1String("--"))) {
            name = argument.mid(2);
            const qsizetype equals = name.indexOf(QLatin1Char('='));
            // Only the first '=' splits: --set=a=b gives set and a=b, while --set= gives an empty
            // value, distinct from none.
            if (equals >= 0) {
                inlineValue = name.mid(equals + 1);
                name.truncate(equals);
            }
        } else {
            parsed.error = QStringLiteral("unknown option %1").arg(argument);
            return parsed;
        }
        const auto rule = std::find_if(rules.begin(), rules.end(),
                                       [&](const OptionRule& s) { return s.name == name; });
        if (rule == rules.end()) {
            parsed.error = QStringLiteral("unknown option --%1").arg(name);
            return parsed;
        }
        if (!rule->repeatable && parsed.has(name)) {
            parsed.error = QStringLiteral("--%1 given twice").arg(name);
            return parsed;
        }
        // Indexing creates the entry even for a flag; has() and the repeat check depend on that.
        QStringList& values = parsed.options[name];
        if (!rule->takesValue) {
            if (inlineValue) {
                parsed.error = QStringLiteral("--%1 takes no value").arg(name);
                return parsed;
            }
            continue;
        }
        if (inlineValue) {
            values << *inlineValue;
        } else if (i + 1 < arguments.size()) {
            // Taken whatever it looks like: in --out --help, the value of out is --help.
            values << arguments[++i];
        } else {
            parsed.error = QStringLiteral("--%1 needs a value").arg(name);
            return parsed;
        }
    }
    return parsed;
}

}  // namespace quillary
