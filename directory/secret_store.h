#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quillary {

// The directory password of one account: a server and the name that binds to it (a bind DN for
// LDAP, a user name for CardDAV).
struct SecretKey {
    QString serverUrl;
    QString user;
};

// What reading a password gave: the password, none stored for that key, or a store that did
// not answer (`failure` then says so, for the user).
struct SecretRead {
    std::optional<QString> password;
    std::optional<QString> failure;
};

// Directory passwords in the desktop's Secret Service (through QtKeychain), under the service
// "quillary". A password never goes into a file, a log or a message. Every call waits for the
// store's answer; where no secret service answers, the caller asks for the password each time.
class SecretStore {
public:
    static constexpr const char* kService = "quillary";

    // How long the store may take to answer, a prompt of its own (to unlock or make a
    // keyring) included: a prompt nobody answers must not hold the program for good.
    static constexpr int kAnswerWithinMs = 60 * 1000;

    SecretStore() = default;
    // `stopRequested`, where given, is asked while the store has not answered: true stops the
    // wait (the session is ending), as if the store gave no answer.
    explicit SecretStore(int answerWithinMs, std::function<bool()> stopRequested = {})
        : m_answerWithinMs(answerWithinMs), m_stopRequested(std::move(stopRequested)) {}

    SecretRead read(const SecretKey& key) const;
    // nullopt when stored; otherwise why not, for the user.
    std::optional<QString> write(const SecretKey& key, const QString& password) const;
    // nullopt when no password is stored for the key any more.
    std::optional<QString> remove(const SecretKey& key) const;

    // The name of the entry in the store: the URL, a space, then the user. A URL holds no
    // space, so no two accounts share a name.
    static QString entryName(const SecretKey& key);

private:
    int m_answerWithinMs = kAnswerWithinMs;
    std::function<bool()> m_stopRequested;
};

}  // namespace quillary
