#pragma once
// A self-signed certificate for 127.0.0.1 made for one test run, with its key, as PEM files in a
// folder of their own (removed with the object).

#include <string>

namespace engine::net {

class TestCertificate {
 public:
  TestCertificate();
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  const std::string& CertificateFile() const { return certificateFile_; }
  const std::string& KeyFile() const { return keyFile_; }

 private:
  std::string dir_;
  std::string certificateFile_;
  std::string keyFile_;
};

}  // namespace engine::net
