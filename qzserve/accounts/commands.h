// The commands of the server's own folder, which `QZMAIN users ...` and
// `QZMAIN audit ...` hand over to QZSERVE:
//
//   users add NAME --role viewer|preparer|admin   a new account: asks its password, prints its
//                                                 second factor's key, QR code and recovery codes
//   users passwd NAME | remove NAME | lock NAME | unlock NAME | list
//   users reset-factor NAME                       a new key and new recovery codes
//   audit [--client BASE] [--user NAME] [--since DATE] [--json] [--verify]
//
// each with [--home DIR]. A password comes from standard input: asked twice
// on a terminal, one line from a pipe. Exit statuses: 0 done, 1 it could
// not be done (no such account, a password refused, the chain of the audit
// trail broken), 64 a wrong argument. `argv[0]` is the command's name.
#pragma once

namespace qz::serve {

int usersCommand(int argc, char** argv);
int auditCommand(int argc, char** argv);

}  // namespace qz::serve
