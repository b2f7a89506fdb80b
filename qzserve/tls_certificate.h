// The server's TLS certificate: made self-signed for the office's names,
// and read back for the names it holds and its fingerprint.
//
// A made certificate is for an ECDSA P-256 key, signed with SHA-256, good
// from an hour ago for 397 days (what browsers take of a certificate),
// for the server alone (not a CA; serverAuth); each name a DNS name or an
// IP address, the first also its subject's common name. Browsers do not
// trust it by themselves: its SHA-256 fingerprint is what a user compares
// with what the browser shows before accepting it once.
#pragma once

#include <string>
#include <vector>

namespace qz::serve {

struct MadeCertificate {
  std::string certificate;  // the files' paths
  std::string key;
  std::string fingerprint;  // SHA-256, "AB:CD:..."
};

// Makes the key and certificate for `names` in `home` (server.key and
// server.crt, mode 0600), each replacing one there. Throws Refusal for a
// name that is neither a DNS name nor an address, RunTimeError when the
// files cannot be made.
MadeCertificate makeCertificate(const std::vector<std::string>& names, const std::string& home);

// The DNS names and IP addresses a PEM certificate file is for (its
// subject's common name when it lists none); throws Refusal when the file
// cannot be read or holds no certificate.
std::vector<std::string> certificateNames(const std::string& path);
std::string certificateFingerprint(const std::string& path);

}  // namespace qz::serve
