#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// A certificate for 127.0.0.1 (valid 2000 to 2099) and its key, for fakes that speak HTTPS.
// It signs itself; trustFakeTls() makes this process's clients accept it.
QSslCertificate fakeTlsCertificate();
QSslKey fakeTlsKey();

// Adds the fake certificate to the default configuration of this process's TLS clients until
// the object goes.
class TrustFakeTls {
public:
    TrustFakeTls();
    ~TrustFakeTls();
    TrustFakeTls(const TrustFakeTls&) = delete;
    TrustFakeTls& operator=(const TrustFakeTls&) = delete;

private:
    QSslConfiguration m_saved;
};
