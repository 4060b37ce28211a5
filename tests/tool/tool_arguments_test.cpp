// How a command's arguments split into options and operands.
#include "tool/tool_arguments.h"

#include <gtest/gtest.h>

namespace quillary {
namespace {

// One rule of each kind: a plain flag, an option with a value, and one with a value that may be
// repeated.
const std::vector<OptionRule> kRules{
    {QStringLiteral("help")}, {QStringLiteral("by"), true}, {QStringLiteral("name"), true, true}};

TEST(ToolArguments, OptionsAndOperandsInAnyOrder) {
    // A lone - is an operand. The -- is dropped and ends the options, so the --help after it is an
    // operand too and has("help") stays false.
    const ParsedArguments p = parseArguments(
        {"BOOK", "--by", "division", "--name=A", "-", "--name", "B", "--", "--help"}, kRules);
    EXPECT_EQ(p.error, QString());
    EXPECT_EQ(p.operands, (QStringList{"BOOK", "-", "--help"}));
    EXPECT_EQ(p.value("by"), QStringLiteral("division"));
    EXPECT_EQ(p.values("name"), (QStringList{"A", "B"}));
    EXPECT_FALSE(p.has("help"));
    // The rules list only the long name, yet -h counts as help.
    EXPECT_TRUE(parseArguments({"-h"}, kRules).has("help"));
}

struct BadCase {
    QStringList arguments;
    const char* error;
};

// Here testing is gtest's namespace; with test_support.h included it would have to be written
// ::testing.
class ToolArgumentErrors : public testing::TestWithParam<BadCase> {};

TEST_P(ToolArgumentErrors, SayWhatIsWrong) {
    EXPECT_EQ(parseArguments(GetParam().arguments, kRules).error,
              QString::fromLatin1(GetParam().error));
}

// In the third case --by stands last, so nothing is left to be its value.
INSTANTIATE_TEST_SUITE_P(Cases, ToolArgumentErrors,
                         testing::Values(BadCase{{"--nope"}, "unknown option --nope"},
                                         BadCase{{"-x"}, "unknown option -x"},
                                         BadCase{{"--by"}, "--by needs a value"},
                                         BadCase{{"--by", "a", "--by", "b"}, "--by given twice"},
                                         BadCase{{"--help=yes"}, "--help takes no value"}));

}  // namespace
}  // namespace quillary
