/*
 * Makes a self-signed certificate with its key, and reads a certificate file back for its names
 * and fingerprint. makeCertificate checks the names before it makes anything, fills in and signs
 * the certificate, then writes both files as PEM text from pemOf. The two reading functions start
 * from readCertificate, and fingerprintOf serves made and read certificates alike, so their
 * fingerprints compare as text. An unusable name or file ends in Refusal, a failing OpenSSL step
 * of the making in RunTimeError.
 */
#include "qzserve/tls_certificate.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

#include "errors/refusal.h"
#include "errors/run_time_error.h"
#include "qzserve/accounts/home_folder.h"

namespace qz::serve {
namespace {

// Counted from now; as the start is set back an hour, the whole span is 397 days and one hour.
constexpr long kDaysValid = 397;

// Makes an OpenSSL free function a unique_ptr deleter, so the objects held below are released on a
// throw as well as on a return.
template <class T, void (*Free)(T*)>
struct Freed {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freed<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freed<X509, X509_free>>;
using Memory = std::unique_ptr<BIO, Freed<BIO, BIO_free_all>>;
using Number = std::unique_ptr<BIGNUM, Freed<BIGNUM, BN_free>>;

// OpenSSL failing at what it always does: a failure of the machine.
[[noreturn]] void fail(const std::string& what) { throw RunTimeError(err::kIllegalFunctionCall, what); }

// Takes bare addresses only: "[::1]" with its brackets is not one. The 16 bytes hold an IPv6
// address, the larger of the two.
bool isAddress(const std::string& name) {
  unsigned char bytes[16];
  return ::inet_pton(AF_INET, name.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, name.c_str(), bytes) == 1;
}

// A host name of letters, digits and '-' in dot-separated labels.
bool isDnsName(const std::string& name) {
  if (name.empty() || name.size() > 253) return false;
  std::size_t label = 0;
  // Runs one step past the end so that the last label is checked like the others. A trailing dot
  // leaves an empty last label, so "a.example." is refused.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '.') {
      // The test for an empty label comes first, as it keeps both indexes inside the name. For
      // "a.-b" at the end, i is 4 and label 2, so name[2] is the '-' that refuses it.
      if (label == 0 || label > 63 || name[i - 1] == '-' || name[i - label] == '-') return false;
      label = 0;
      continue;
    }
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    ++label;
  }
  return true;
}

// `value` is read in OpenSSL's configuration syntax, where a comma parts entries. The certificate
// stands as its own issuer and subject, and its public key must be set before "hash" can be worked
// out from it. X509_add_ext stores a copy, so the extension made here is still ours to free.
void addExtension(X509* certificate, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension || X509_add_ext(certificate, extension, -1) != 1) fail("cannot add " + value + " to the certificate");
  X509_EXTENSION_free(extension);
}

std::string pemOf(const std::function<int(BIO*)>& write) {
  Memory memory(BIO_new(BIO_s_mem()));
  if (!memory || write(memory.get()) != 1) fail("cannot write the certificate");
  char* data = nullptr;
  // The bytes belong to the memory BIO, so they are copied into the string before it is freed.
  const long size = BIO_get_mem_data(memory.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

// Bytes 0xAB and 0x0C would read "AB:0C", with no colon after the last; a SHA-256 digest gives 95
// characters.
std::string fingerprintOf(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &size) != 1) fail("cannot take the certificate's fingerprint");
  std::string text;
  char pair[4];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, i + 1 < size ? "%02X:" : "%02X", digest[i]);
    text += pair;
  }
  return text;
}

Certificate readCertificate(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "re"), std::fclose);
  if (!file) throw Refusal("cannot open the certificate " + path + ": " + std::strerror(errno));
  // Reads the first certificate in the file; in a chain the later ones are not looked at.
  Certificate certificate(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
  if (!certificate) throw Refusal(path + " holds no PEM certificate");
  return certificate;
}

}  // namespace

MadeCertificate makeCertificate(const std::vector<std::string>& names, const std::string& home) {
  if (names.empty()) throw Refusal("a certificate needs a name: --name HOST (the name the office's browsers open)");
  std::string alternatives;
  for (const std::string& name : names) {
    const bool address = isAddress(name);
    if (!address && !isDnsName(name)) throw Refusal("--name " + name + " is neither a host name nor an IP address");
    if (!alternatives.empty()) alternatives += ',';
    alternatives += address ? "IP:" : "DNS:";
    alternatives += name;
  }
  Key key(EVP_EC_gen("P-256"));
  if (!key) fail("cannot make the certificate's key");
  Certificate certificate(X509_new());
  Number serial(BN_new());
  // Version 2 means X.509 v3, since the field counts from zero, and extensions need v3. A serial
  // of at most 127 bits stays positive and fits in 16 bytes.
  if (!certificate || !serial || X509_set_version(certificate.get(), 2) != 1 ||
      BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) ||
      !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) ||
      !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kDaysValid * 24 * 3600) ||
      X509_set_pubkey(certificate.get(), key.get()) != 1)
    fail("cannot make the certificate");
  // This points into the certificate, so the entry lands there and nothing is freed here. The same
  // name set as issuer makes it self-signed.
  X509_NAME* subject = X509_get_subject_name(certificate.get());
  const auto* common = reinterpret_cast<const unsigned char*>(names.front().c_str());
  if (X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, common, -1, -1, 0) != 1 ||
      X509_set_issuer_name(certificate.get(), subject) != 1)
    fail("cannot name the certificate");
  addExtension(certificate.get(), NID_subject_alt_name, alternatives);
  addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature");
  addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
  addExtension(certificate.get(), NID_subject_key_identifier, "hash");
  // Signed after every field and extension is set, because the signature covers them all;
  // X509_sign returns the signature's size, 0 on failure.
  if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) fail("cannot sign the certificate");

  makeHome(home);
  // The fingerprint covers the signature too, so it can only be taken after signing.
  MadeCertificate made{home + "/server.crt", home + "/server.key", fingerprintOf(certificate.get())};
  // The key first: a certificate is never there without its key.
  writePrivateFile(made.key, pemOf([&](BIO* out) {
                     // No cipher is given, so the key is written unencrypted and the file's mode
                     // is what keeps it private.
                     return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                   }));
  writePrivateFile(made.certificate, pemOf([&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); }));
  return made;
}

std::vector<std::string> certificateNames(const std::string& path) {
  const Certificate certificate = readCertificate(path);
  std::vector<std::string> names;
  // Null when the certificate has no such extension; the loop and the free below both allow for
  // that.
  auto* alternatives = static_cast<GENERAL_NAMES*>(
      X509_get_ext_d2i(certificate.get(), NID_subject_alt_name, nullptr, nullptr));
  for (int i = 0; alternatives && i < sk_GENERAL_NAME_num(alternatives); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(alternatives, i);
    if (name->type == GEN_DNS) {
      const ASN1_STRING* text = name->d.dNSName;
      names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                         static_cast<std::size_t>(ASN1_STRING_length(text)));
    } else if (name->type == GEN_IPADD) {
      const ASN1_OCTET_STRING* bytes = name->d.iPAddress;
      char text[INET6_ADDRSTRLEN] = "";
      const int length = ASN1_STRING_length(bytes);
      if (length == 4 || length == 16)
        if (::inet_ntop(length == 4 ? AF_INET : AF_INET6, ASN1_STRING_get0_data(bytes), text, sizeof text))
          names.emplace_back(text);
    }
  }
  GENERAL_NAMES_free(alternatives);
  // Looked at before wildcards are dropped, so a certificate listing only *.example gives an empty
  // result, not its common name.
  if (names.empty()) {
    char common[256] = "";
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificate.get()), NID_commonName, common, sizeof common) > 0)
      names.emplace_back(common);
  }
  // A wildcard name serves no one Host by itself.
  std::erase_if(names, [](const std::string& name) { return name.find('*') != std::string::npos || name.empty(); });
  return names;
}

std::string certificateFingerprint(const std::string& path) { return fingerprintOf(readCertificate(path).get()); }

}  // namespace qz::serve
