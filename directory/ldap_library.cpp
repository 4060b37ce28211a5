// libldap's functions that the LDAP peer calls, each handing on to the library loaded when the
// first of them is called. Linking libldap loaded it, with SASL, GnuTLS and Kerberos, at every
// start of the program and of quillary-tool, some milliseconds before main, for a sync that
// most runs never make. liblber (BER encoding, no dependencies) is linked as usual.
//
// A call the peer comes to need is added here: the program does not link without it.
#include <ldap.h>

#include <QByteArray>
#include <QLibrary>

namespace quillary {
namespace {

const QString kLibrary = QStringLiteral(QUILLARY_LDAP_SONAME);

// Empty once the library is loaded (it stays loaded for the rest of the run); otherwise what
// ldap_err2string says for every call.
const QByteArray& failure() {
    static const QByteArray text = [] {
        QLibrary library(kLibrary);
        if (library.load()) return QByteArray();
        return "The LDAP library cannot be loaded: " + library.errorString().toUtf8();
    }();
    return text;
}

template <typename F>
F call(const char* name) {
    return failure().isEmpty() ? reinterpret_cast<F>(QLibrary::resolve(kLibrary, name)) : nullptr;
}

}  // namespace
}  // namespace quillary

using quillary::call;
using quillary::failure;

extern "C" {

int ldap_abandon_ext(LDAP* ld, int msgid, LDAPControl** serverctrls, LDAPControl** clientctrls) {
    static const auto f = call<decltype(&::ldap_abandon_ext)>("ldap_abandon_ext");
    return f ? f(ld, msgid, serverctrls, clientctrls) : LDAP_OTHER;
}

int ldap_add_ext(LDAP* ld, const char* dn, LDAPMod** attrs, LDAPControl** serverctrls,
                 LDAPControl** clientctrls, int* msgidp) {
    static const auto f = call<decltype(&::ldap_add_ext)>("ldap_add_ext");
    return f ? f(ld, dn, attrs, serverctrls, clientctrls, msgidp) : LDAP_OTHER;
}

int ldap_control_create(const char* requestOID, int iscritical, struct berval* value, int dupval,
                        LDAPControl** ctrlp) {
    static const auto f = call<decltype(&::ldap_control_create)>("ldap_control_create");
    return f ? f(requestOID, iscritical, value, dupval, ctrlp) : LDAP_OTHER;
}

LDAPControl* ldap_control_find(const char* oid, LDAPControl** ctrls, LDAPControl*** nextctrlp) {
    static const auto f = call<decltype(&::ldap_control_find)>("ldap_control_find");
    return f ? f(oid, ctrls, nextctrlp) : nullptr;
}

void ldap_control_free(LDAPControl* ctrl) {
    static const auto f = call<decltype(&::ldap_control_free)>("ldap_control_free");
    if (f) f(ctrl);
}

void ldap_controls_free(LDAPControl** ctrls) {
    static const auto f = call<decltype(&::ldap_controls_free)>("ldap_controls_free");
    if (f) f(ctrls);
}

int ldap_count_values_len(struct berval** vals) {
    static const auto f = call<decltype(&::ldap_count_values_len)>("ldap_count_values_len");
    return f ? f(vals) : LDAP_OTHER;
}

int ldap_delete_ext_s(LDAP* ld, const char* dn, LDAPControl** serverctrls,
                      LDAPControl** clientctrls) {
    static const auto f = call<decltype(&::ldap_delete_ext_s)>("ldap_delete_ext_s");
    return f ? f(ld, dn, serverctrls, clientctrls) : LDAP_OTHER;
}

void ldap_dnfree(LDAPDN dn) {
    static const auto f = call<decltype(&::ldap_dnfree)>("ldap_dnfree");
    if (f) f(dn);
}

char* ldap_err2string(int err) {
    static const auto f = call<decltype(&::ldap_err2string)>("ldap_err2string");
    return f ? f(err) : const_cast<char*>(failure().constData());
}

LDAPMessage* ldap_first_entry(LDAP* ld, LDAPMessage* chain) {
    static const auto f = call<decltype(&::ldap_first_entry)>("ldap_first_entry");
    return f ? f(ld, chain) : nullptr;
}

LDAPMessage* ldap_first_message(LDAP* ld, LDAPMessage* chain) {
    static const auto f = call<decltype(&::ldap_first_message)>("ldap_first_message");
    return f ? f(ld, chain) : nullptr;
}

void ldap_free_urldesc(LDAPURLDesc* ludp) {
    static const auto f = call<decltype(&::ldap_free_urldesc)>("ldap_free_urldesc");
    if (f) f(ludp);
}

int ldap_get_attribute_ber(LDAP* ld, LDAPMessage* e, BerElement* ber, struct berval* attr,
                           struct berval** vals) {
    static const auto f = call<decltype(&::ldap_get_attribute_ber)>("ldap_get_attribute_ber");
    return f ? f(ld, e, ber, attr, vals) : LDAP_OTHER;
}

char* ldap_get_dn(LDAP* ld, LDAPMessage* entry) {
    static const auto f = call<decltype(&::ldap_get_dn)>("ldap_get_dn");
    return f ? f(ld, entry) : nullptr;
}

int ldap_get_dn_ber(LDAP* ld, LDAPMessage* e, BerElement** berout, struct berval* dn) {
    static const auto f = call<decltype(&::ldap_get_dn_ber)>("ldap_get_dn_ber");
    return f ? f(ld, e, berout, dn) : LDAP_OTHER;
}

int ldap_get_entry_controls(LDAP* ld, LDAPMessage* entry, LDAPControl*** serverctrls) {
    static const auto f = call<decltype(&::ldap_get_entry_controls)>("ldap_get_entry_controls");
    return f ? f(ld, entry, serverctrls) : LDAP_OTHER;
}

int ldap_get_option(LDAP* ld, int option, void* outvalue) {
    static const auto f = call<decltype(&::ldap_get_option)>("ldap_get_option");
    return f ? f(ld, option, outvalue) : LDAP_OTHER;
}

struct berval** ldap_get_values_len(LDAP* ld, LDAPMessage* entry, const char* target) {
    static const auto f = call<decltype(&::ldap_get_values_len)>("ldap_get_values_len");
    return f ? f(ld, entry, target) : nullptr;
}

int ldap_initialize(LDAP** ldp, const char* url) {
    static const auto f = call<decltype(&::ldap_initialize)>("ldap_initialize");
    return f ? f(ldp, url) : LDAP_OTHER;
}

void ldap_memfree(void* p) {
    static const auto f = call<decltype(&::ldap_memfree)>("ldap_memfree");
    if (f) f(p);
}

int ldap_modify_ext(LDAP* ld, const char* dn, LDAPMod** mods, LDAPControl** serverctrls,
                    LDAPControl** clientctrls, int* msgidp) {
    static const auto f = call<decltype(&::ldap_modify_ext)>("ldap_modify_ext");
    return f ? f(ld, dn, mods, serverctrls, clientctrls, msgidp) : LDAP_OTHER;
}

int ldap_msgfree(LDAPMessage* lm) {
    static const auto f = call<decltype(&::ldap_msgfree)>("ldap_msgfree");
    return f ? f(lm) : LDAP_OTHER;
}

int ldap_msgtype(LDAPMessage* lm) {
    static const auto f = call<decltype(&::ldap_msgtype)>("ldap_msgtype");
    return f ? f(lm) : LDAP_OTHER;
}

LDAPMessage* ldap_next_message(LDAP* ld, LDAPMessage* msg) {
    static const auto f = call<decltype(&::ldap_next_message)>("ldap_next_message");
    return f ? f(ld, msg) : nullptr;
}

int ldap_parse_intermediate(LDAP* ld, LDAPMessage* res, char** retoidp, struct berval** retdatap,
                            LDAPControl*** serverctrls, int freeit) {
    static const auto f = call<decltype(&::ldap_parse_intermediate)>("ldap_parse_intermediate");
    return f ? f(ld, res, retoidp, retdatap, serverctrls, freeit) : LDAP_OTHER;
}

int ldap_parse_result(LDAP* ld, LDAPMessage* res, int* errcodep, char** matcheddnp, char** diagmsgp,
                      char*** referralsp, LDAPControl*** serverctrls, int freeit) {
    static const auto f = call<decltype(&::ldap_parse_result)>("ldap_parse_result");
    return f ? f(ld, res, errcodep, matcheddnp, diagmsgp, referralsp, serverctrls, freeit)
             : LDAP_OTHER;
}

int ldap_result(LDAP* ld, int msgid, int all, struct timeval* timeout, LDAPMessage** result) {
    static const auto f = call<decltype(&::ldap_result)>("ldap_result");
    return f ? f(ld, msgid, all, timeout, result) : LDAP_OTHER;
}

int ldap_sasl_bind_s(LDAP* ld, const char* dn, const char* mechanism, struct berval* cred,
                     LDAPControl** serverctrls, LDAPControl** clientctrls,
                     struct berval** servercredp) {
    static const auto f = call<decltype(&::ldap_sasl_bind_s)>("ldap_sasl_bind_s");
    return f ? f(ld, dn, mechanism, cred, serverctrls, clientctrls, servercredp) : LDAP_OTHER;
}

int ldap_search_ext(LDAP* ld, const char* base, int scope, const char* filter, char** attrs,
                    int attrsonly, LDAPControl** serverctrls, LDAPControl** clientctrls,
                    struct timeval* timeout, int sizelimit, int* msgidp) {
    static const auto f = call<decltype(&::ldap_search_ext)>("ldap_search_ext");
    return f ? f(ld, base, scope, filter, attrs, attrsonly, serverctrls, clientctrls, timeout,
                 sizelimit, msgidp)
             : LDAP_OTHER;
}

int ldap_search_ext_s(LDAP* ld, const char* base, int scope, const char* filter, char** attrs,
                      int attrsonly, LDAPControl** serverctrls, LDAPControl** clientctrls,
                      struct timeval* timeout, int sizelimit, LDAPMessage** res) {
    static const auto f = call<decltype(&::ldap_search_ext_s)>("ldap_search_ext_s");
    return f ? f(ld, base, scope, filter, attrs, attrsonly, serverctrls, clientctrls, timeout,
                 sizelimit, res)
             : LDAP_OTHER;
}

int ldap_set_option(LDAP* ld, int option, const void* invalue) {
    static const auto f = call<decltype(&::ldap_set_option)>("ldap_set_option");
    return f ? f(ld, option, invalue) : LDAP_OTHER;
}

int ldap_start_tls_s(LDAP* ld, LDAPControl** serverctrls, LDAPControl** clientctrls) {
    static const auto f = call<decltype(&::ldap_start_tls_s)>("ldap_start_tls_s");
    return f ? f(ld, serverctrls, clientctrls) : LDAP_OTHER;
}

int ldap_str2dn(const char* str, LDAPDN* dn, unsigned flags) {
    static const auto f = call<decltype(&::ldap_str2dn)>("ldap_str2dn");
    return f ? f(str, dn, flags) : LDAP_OTHER;
}

int ldap_unbind_ext_s(LDAP* ld, LDAPControl** serverctrls, LDAPControl** clientctrls) {
    static const auto f = call<decltype(&::ldap_unbind_ext_s)>("ldap_unbind_ext_s");
    return f ? f(ld, serverctrls, clientctrls) : LDAP_OTHER;
}

int ldap_url_parse(const char* url, LDAPURLDesc** ludpp) {
    static const auto f = call<decltype(&::ldap_url_parse)>("ldap_url_parse");
    return f ? f(url, ludpp) : LDAP_OTHER;
}

void ldap_value_free_len(struct berval** vals) {
    static const auto f = call<decltype(&::ldap_value_free_len)>("ldap_value_free_len");
    if (f) f(vals);
}
}  // extern "C"
