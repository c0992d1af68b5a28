#include "FakeTls.h"

namespace {

// Made once with openssl for this purpose only: EC P-256, CN and subjectAltName 127.0.0.1.
const char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBfjCCASSgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjA5OTEyMzEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABGa5XB+L8eFDnDmE
2LZhlLClOmwd5xSqVJLQpDk7ZLK4/Wm89HgIM23rIuspMO4Cs1GFS9jno/ajq5GL
TsGtj2mjZTBjMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATALBgNV
HQ8EBAMCAoQwEwYDVR0lBAwwCgYIKwYBBQUHAwEwHQYDVR0OBBYEFH8WxAzEkfSq
akVR0Oq3s0bCp0vnMAoGCCqGSM49BAMCA0gAMEUCIQDdywYJ4l9bDrSnbJNYFCMC
EFrCxPdd/AoS+EMPrQYLrwIgUR1nXthAlHW2s67Ktwu9FDsZB6d3U3KPnGPCSIhW
hCk=
-----END CERTIFICATE-----
)";

const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgxSknE/I1wKbK6ql8
kORGTg3vbT8o5mUg97Iu4IDUlnShRANCAARmuVwfi/HhQ5w5hNi2YZSwpTpsHecU
qlSS0KQ5O2SyuP1pvPR4CDNt6yLrKTDuArNRhUvY56P2o6uRi07BrY9p
-----END PRIVATE KEY-----
)";

} // namespace

QSslCertificate fakeTlsCertificate() {
    return QSslCertificate(QByteArray(kCertificate), QSsl::Pem);
}

QSslKey fakeTlsKey() {
    return QSslKey(QByteArray(kKey), QSsl::Ec, QSsl::Pem);
}

TrustFakeTls::TrustFakeTls() : m_saved(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusting = m_saved;
    trusting.addCaCertificate(fakeTlsCertificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustFakeTls::~TrustFakeTls() {
    QSslConfiguration::setDefaultConfiguration(m_saved);
}
