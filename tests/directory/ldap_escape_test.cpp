// Values in distinguished names and search filters: escaped exactly as the RFCs ask, and read
// back by OpenLDAP's own parser to the value they came from.
#include "directory/ldap_escape.h"

#include <gtest/gtest.h>
#include <ldap.h>

#include <string>

namespace quillary {
namespace {

struct EscapeCase {
    const char* name;
    std::string value;
    std::string dn;      // as it goes after "cn="
    std::string filter;  // as it goes after "(sn="
};

class LdapEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LdapEscapeTest, EscapesAndParsesBack) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(escapeDnValue(c.value), c.dn);
    EXPECT_EQ(escapeFilterValue(c.value), c.filter);

    // libldap reads the name back as one RDN of one attribute holding exactly the value.
    const std::string dn = "cn=" + escapeDnValue(c.value) + ",dc=example,dc=org";
    LDAPDN parsed = nullptr;
    ASSERT_EQ(ldap_str2dn(dn.c_str(), &parsed, LDAP_DN_FORMAT_LDAPV3), LDAP_SUCCESS) << dn;
    ASSERT_NE(parsed[0], nullptr);
    ASSERT_NE(parsed[0][0], nullptr);
    EXPECT_EQ(parsed[0][1], nullptr);
    const LDAPAVA* ava = parsed[0][0];
    EXPECT_EQ(std::string(ava->la_value.bv_val, ava->la_value.bv_len), c.value);
    EXPECT_NE(parsed[1], nullptr);
    EXPECT_NE(parsed[2], nullptr);
    EXPECT_EQ(parsed[3], nullptr);
    ldap_dnfree(parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LdapEscapeTest,
    ::testing::Values(EscapeCase{"Plain", "Ann Lee", "Ann Lee", "Ann Lee"},
                      EscapeCase{"EverySpecial", "O'Brien, Jr. (*)\\ #+<>;=\"",
                                 "O'Brien\\, Jr. (*)\\\\ #\\+\\<\\>\\;\\=\\\"",
                                 "O'Brien, Jr. \\28\\2a\\29\\5c #+<>;=\""},
                      EscapeCase{"LeadingHashAndSpaces", "# lead ", "\\# lead\\ ", "# lead "},
                      EscapeCase{"LeadingSpace", " x", "\\ x", " x"},
                      EscapeCase{"HashInside", "a#b", "a#b", "a#b"},
                      EscapeCase{"Nul", std::string("a\0b", 3), "a\\00b", "a\\00b"},
                      EscapeCase{"Utf8", "Ren\xc3\xa9 \xe2\x82\xac", "Ren\xc3\xa9 \xe2\x82\xac",
                                 "Ren\xc3\xa9 \xe2\x82\xac"},
                      EscapeCase{"OnlyStar", "*", "*", "\\2a"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillary
