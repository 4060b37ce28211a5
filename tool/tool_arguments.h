#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace quillary {

// One long option of a command: --name, or --name VALUE / --name=VALUE when it takes a value.
struct OptionRule {
    QString name;
    bool takesValue = false;
    bool repeatable = false;
};

// A command's arguments split the usual way: options and operands in any order, "--" ending the
// options, "-h" standing for "--help" and "-" being an operand.
struct ParsedArguments {
    std::map<QString, QStringList> options;  // by name, every value given in order
    QStringList operands;
    QString error;  // the usage error, one line; empty when the arguments parsed

    bool has(const QString& name) const { return options.count(name) > 0; }
    std::optional<QString> value(const QString& name) const;
    QStringList values(const QString& name) const;
};

ParsedArguments parseArguments(const QStringList& arguments, const std::vector<OptionRule>& rules);

}  // namespace quillary
