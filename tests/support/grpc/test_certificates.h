#pragma once
#include <string>

namespace morvia::test {

// A throw-away certificate authority and a server certificate it signed, for
// "localhost" and 127.0.0.1, made in memory when first asked for. The private keys
// never leave the process.
struct TestCertificates {
  std::string caPem;
  std::string serverCertPem;
  std::string serverKeyPem;
};

const TestCertificates& testCertificates();

}  // namespace morvia::test
