#pragma once

#include <QString>

namespace quillary::testing {

// A D-Bus session bus of the test program's own, in a temporary folder, with a real
// gnome-keyring on it serving the Secret Service from a new login keyring, unlocked (or, with
// Keyring::None, no secret service at all). The process talks to this bus, never the user's.
// The process's D-Bus clients keep the bus and the keyring's session once they have met them,
// so both are started once per process, on first use, and stopped by their process ids when the
// tests end (also when a test fails). Tests sharing a process use keys of their own.
class SecretServiceFixture {
public:
    enum class Keyring { Running, None };

    // Running: the bus and the keyring are up. None: the bus is up and no keyring is on it
    // (one started earlier in the process is stopped, and stays stopped).
    explicit SecretServiceFixture(Keyring keyring = Keyring::Running);

    // Empty when the fixture is ready; otherwise what failed.
    const QString& error() const { return m_error; }
    static QString busAddress();
    // The folder the keyring keeps its files in.
    static QString keyringFolder();
    // The keyring's process id (0 when none was started), for a test to make it stop answering.
    static qint64 keyringPid();

private:
    QString m_error;
};

}  // namespace quillary::testing
