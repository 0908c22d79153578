/*
 * Creates a key and a self-signed certificate with OpenSSL, writes both as PEM files into a fresh
 * temporary folder, and deletes that folder on destruction. The paths are therefore valid only
 * while the object lives.
 */
#include "tests/net/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace engine::net {

TestCertificate::TestCertificate() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pellumo-cert-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so the pattern holds the real folder name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  certificateFile_ = dir_ + "/cert.pem";
  keyFile_ = dir_ + "/key.pem";

  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starts an hour in the past to tolerate small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("pellumo test"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // Clients that connect by address check it against the alternative name, not the CN.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
  }
  // Signing comes last because the signature covers all the fields set above.
  X509_sign(cert, key, EVP_sha256());

  FILE* c = std::fopen(certificateFile_.c_str(), "w");
  FILE* k = std::fopen(keyFile_.c_str(), "w");
  const bool written = c && k && PEM_write_X509(c, cert) == 1 &&
                       PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!written) throw std::runtime_error("cannot write the test certificate");
}

TestCertificate::~TestCertificate() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, as a destructor must not.
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace engine::net
