/*
 * Turns the program's arguments into a CommandLine or, when there is nothing to run, an exit
 * status. The options are bound by reference to fields of one CommandLine, so the parser fills it
 * in directly, and subcommands with an option in common can share a field. After a parse that
 * fails, the arguments are looked through a second time for an unknown subcommand or option, to
 * suggest what was meant. `serve`, `users` and `audit` are only recognised here; their arguments
 * are handed on unparsed for the server program.
 */
#include "qzmain/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/message_text.h"
#include "platform/output_device.h"
#include "description/nearest_name.h"
#include "qzmain/run/module_list.h"
#include "platform/exit_status.h"
#include "platform/text_case.h"

namespace qz {
namespace {

// Each subcommand's help says only what that subcommand takes and how it
// ends.
std::string printFooter() {
  // Put together at run time, unlike the other footers, because the module names come from the
  // list of known modules.
  return "Modules (any letter case): " + joined(run::knownModules()) +
         ".\nRun modes: 0 prints every form as usual; 1 prints the forms with plain characters "
         "in place of the box-drawing ones (for printers without them); 3 is silent: the modules "
         "read the client's files but print nothing (except those that print in every run "
         "mode); any other number prints as usual.\n"
         "Exit statuses: 0 every module ended normally; 1 a module did not end normally (a "
         "report, not started, died), or the run could not go on once begun; 2 the description, "
         "the client files or a name given are unusable (nothing was written or printed); 64 a "
         "wrong argument; 141 the screen's reader went away; 143 (129) the run was stopped by SIGTERM (SIGHUP).\n";
}

constexpr const char* kWriteFooter =
    "Forms are named by number or code (\"3903\" or \"ME\"), their fields by form line or "
    "position (\"line11\" or \"amount11\"); what the paper would show "
    "otherwise than the description gives is warned of on standard error. QZMAIN reference "
    "lists every form's fields and lines; QZMAIN schema gives an editor their schema.\n"
    "Exit statuses: 0 the files were written; 1 an unexpected failure; 2 the description is "
    "unusable, or the files could not be written (the client's files are as they were); 64 a "
    "wrong argument.\n";

constexpr const char* kDumpFooter =
    "Fields are written by their form lines where they have one (\"line11\"), else by their "
    "position (\"amount24\").\n"
    "Exit statuses: 0 the description was written (what looks damaged in the files is warned of "
    "on standard error); 1 an unexpected failure; 2 the client files are unusable (nothing was "
    "written); 64 a wrong argument.\n";

constexpr const char* kSchemaFooter =
    "An editor checks a description against it while it is typed: give the description a "
    "key \"$schema\" naming the schema's file, or map description files to it in the "
    "editor's settings.\n"
    "Exit statuses: 0 the schema was written; 2 the output file could not be written; 64 a "
    "wrong argument.\n";

constexpr const char* kReferenceFooter =
    "The repository keeps it as docs/descriptions.md.\n"
    "Exit statuses: 0 the page was written; 2 the output file could not be written; 64 a "
    "wrong argument.\n";

constexpr const char* kBatchFooter =
    "Every client is printed as print prints it by default (every module with something of the "
    "client's to print), in print order. A folder's clients are its "
    "client files (NAME.CLI, NAME.FOR, NAME.Not in any letter case), each printed with the "
    "names kept beside it (NAME.state.json) as print --base does; the files are only read.\n"
    "Exit statuses: 0 every client printed normally; 1 some client did not; 2 the names given "
    "are unusable: a name that is no client, two clients of one name, an output that is an input "
    "(nothing was printed); 64 a wrong argument.\n";

constexpr const char* kMainFooter = "QZMAIN SUBCOMMAND --help says what each subcommand takes.\n";

// A whole number from `low` to `high`, said in words when it is not one.
CLI::Validator wholeNumber(long low, long high, const std::string& example) {
  // The parser takes an empty string from a check as success and other text as the error to show.
  // The captures are copies, since the validator is used after this call has returned.
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        long value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, problem] = std::from_chars(text.data(), end, value);
        const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        // The whole text must be used up: "12x" stops early, and "" and "+5" are invalid to
        // from_chars, so all three count as no number.
        if (problem == std::errc::invalid_argument || stop != end)
          return "\"" + escapedControls(text) + "\" is not a number: give " + range + ", such as " + example;
        // A number too long for `long` lands here as well: its digits are all read, but the result
        // does not fit. The text goes into the message unescaped, as only digits and a leading
        // minus can get this far.
        if (problem != std::errc() || value < low || value > high) return text + " is out of range: give " + range;
        return "";
      },
      "NUMBER");
}

// `request` is held by reference and written during the parse, so it must live at least that long.
// Options not given leave their fields as they were.
void addPrint(CLI::App& app, run::PrintRequest& request) {
  CLI::App* print = app.add_subcommand("print", "print a client through the modules");
  print->footer(printFooter());
  print->add_option("--client", request.descriptionPath, "a client's JSON description");
  print->add_option("--base", request.baseName, "existing client files, or where to write them");
  print->add_option("--device", request.device, std::string("output device (default ") + kScreenDevice + ")");
  // The range is that of a signed 16-bit integer; numbers other than 0, 1 and 3 pass too, as the
  // footer says.
  print->add_option("--run-mode", request.runMode, "run mode (default 0)")->check(wholeNumber(-32768, 32767, "0, 1 or 3"));
  // One argument can name several modules: the delimiter splits "A,B" into two entries, kept in
  // that order.
  print->add_option("--modules", request.modules,
                    "modules to run, in order (default: those with something of the client to "
                    "print: Forms 1040EZ and 6251 only for line values of theirs)")
      ->delimiter(',');
  print->add_option("--preview", request.previewPath,
                    "also render what was printed: OUT.pdf or OUT.png (the run prints "
                    "into --device when it is a file, else into a temporary file)");
  // Only the batch gives it, for the client files in a client's folder of
  // its own: not in the help or the hints.
  print->add_flag("--working-copies", request.workingCopies)->group("");
  print->add_flag("--chain", request.chain,
                  "hand the run on as the package does: every module starts QZMAIN again, which "
                  "starts the next (by default QZMAIN starts each module itself; the modules get "
                  "the same states)");
}

void addBatch(CLI::App& app, batch::BatchRequest& request) {
  CLI::App* batch = app.add_subcommand("batch", "print many clients, each as print does");
  batch->footer(kBatchFooter);
  batch->add_option("clients", request.clients,
                    "the clients: JSON descriptions, base names of client files (or one of a "
                    "client's files), folders of client files")
      ->required();
  batch->add_option("--out", request.outFolder,
                    "the folder to print into: NAME.prn (and NAME.pdf) per description NAME.json "
                    "or client NAME")
      ->required();
  // Zero is refused, so the default comes only from leaving the option out.
  batch->add_option("--jobs", request.jobs, "clients printed at once (default: one per core)")
      ->check(wholeNumber(1, 1024, "4"));
  batch->add_flag("--preview", request.preview, "a PDF preview beside each printed file");
}

std::vector<std::string> namesOf(const std::vector<CLI::App*>& subcommands) {
  std::vector<std::string> names;
  for (const CLI::App* sub : subcommands) names.push_back(sub->get_name());
  return names;
}

// What the user meant, when the arguments hold a subcommand or an option
// of the subcommand that does not exist; "" otherwise.
std::string hintFor(CLI::App& app, int argc, char** argv) {
  // With no arguments there is nothing to compare, and the parser's own message stands.
  if (argc < 2) return "";
  // The filter that accepts everything makes CLI11 list the declared subcommands; without a filter
  // it lists those found in the parse.
  const std::vector<CLI::App*> subcommands = app.get_subcommands([](CLI::App*) { return true; });
  const std::vector<std::string> commands = namesOf(subcommands);
  const std::string first = argv[1];
  CLI::App* chosen = nullptr;
  for (CLI::App* sub : subcommands)
    if (sub->get_name() == first) chosen = sub;
  if (!chosen) {
    // An option in the subcommand's place is left to the parser's own message.
    if (first.starts_with("-")) return "";
    return "no subcommand \"" + escapedControls(first) + "\"" + didYouMean(first, commands) +
           " (the subcommands are " + joined(commands) + ")";
  }
  // CLI11 gives the long names without their dashes, which are put back here to compare with the
  // arguments. An empty group marks a hidden option.
  std::vector<std::string> options;
  for (const CLI::Option* option : chosen->get_options())
    if (!option->get_group().empty())
      for (const std::string& name : option->get_lnames()) options.push_back("--" + name);
  // The subcommand is argv[1], so the search starts after it. It ends at the first unknown option,
  // and later ones go unmentioned.
  for (int i = 2; i < argc; ++i) {
    std::string given = argv[i];
    if (given.size() >= 2 && given[0] == '-' && given[1] != '-') {
      // A short option: QZMAIN's options are long ones, so the long option
      // of those first letters ("-c" for --client).
      if (chosen->get_option_no_throw(given) != nullptr) continue;
      // "-ch=x" becomes "--ch", which finds --chain. Without an "=" the count is far past the end,
      // so substr takes all that is left.
      const std::string letters = "--" + given.substr(1, given.find('=') - 1);
      // The first match in the order of declaration wins: for print, "-c" gives --client and not
      // --chain.
      std::string guess;
      for (const std::string& option : options)
        if (guess.empty() && option.starts_with(letters)) guess = option;
      return first + " has no option " + escapedControls(given) +
             (guess.empty() ? "" : "; did you mean " + guess + "?") + " (" + first + " takes " +
             joined(options) + ")";
    }
    if (!given.starts_with("--")) continue;
    // In "--option=value" only the name is compared, so the value is cut off first.
    given = given.substr(0, given.find('='));
    if (std::find(options.begin(), options.end(), given) != options.end()) continue;
    return first + " has no option " + escapedControls(given) + didYouMean(given, options) + " (" + first +
           " takes " + joined(options) + ")";
  }
  // The options given are known, so the mistake is of another kind, such as a missing value or a
  // number out of range, which the parser describes itself.
  return "";
}

}  // namespace

std::variant<CommandLine, int> parseCommandLine(int argc, char** argv) {
  // Declared before `app`, whose options hold references into it.
  CommandLine line;
  CLI::App app{"Stand-in main module: writes, dumps and prints client files"};
  app.footer(kMainFooter);
  // Exactly one subcommand must be given; the choice of `line.command` below counts on it.
  app.require_subcommand(1);

  CLI::App* write = app.add_subcommand("write", "write client files from a description");
  write->footer(kWriteFooter);
  write->add_option("description", line.description, "the client's JSON description")->required();
  write->add_option("--base", line.base, "base name of the files (default: from the description)");

  CLI::App* dump = app.add_subcommand("dump", "describe existing client files");
  dump->footer(kDumpFooter);
  dump->add_option("--base", line.base, "base name of the files")->required();
  // schema and reference write to `line.output` as well; with one subcommand to a run they cannot
  // clash.
  dump->add_option("--output", line.output, "write the description here instead of standard output");

  addPrint(app, line.print);
  addBatch(app, line.batch);
  // The server is a program of its own (QZSERVE), which says what it takes.
  CLI::App* serve = app.add_subcommand("serve", "the archive of a folder of client files in a browser");
  // The parser stops at this subcommand and keeps what follows for remaining(), so options unknown
  // here are no error.
  serve->prefix_command();
  // Called without a name, this takes the help flag away, so that --help is passed on with the
  // other arguments.
  serve->set_help_flag();
  // So are the server's accounts and its audit trail, kept in its folder.
  CLI::App* users = app.add_subcommand("users", "the accounts that sign in to the archive's server (QZSERVE)");
  users->prefix_command();
  users->set_help_flag();
  CLI::App* audit = app.add_subcommand("audit", "the audit trail of the archive's server (QZSERVE)");
  audit->prefix_command();
  audit->set_help_flag();

  CLI::App* schema = app.add_subcommand("schema", "print the JSON Schema of client descriptions");
  schema->footer(kSchemaFooter);
  schema->add_option("--output", line.output, "write the schema here instead of standard output");

  CLI::App* reference =
      app.add_subcommand("reference", "print the reference page of client descriptions (Markdown)");
  reference->footer(kReferenceFooter);
  reference->add_option("--output", line.output, "write the page here instead of standard output");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& problem) {
    // CLI11 reports a request for help by an exception too, with exit code 0; app.exit prints the
    // help and returns that 0.
    if (problem.get_exit_code() == 0) return app.exit(problem);  // help
    // What to type instead, where it can be told, in place of the parser's
    // own words.
    if (const std::string hint = hintFor(app, argc, argv); !hint.empty())
      std::fprintf(stderr, "QZMAIN: %s\n", hint.c_str());
    else
      app.exit(problem);
    // The parser has different exit codes for different errors; they are all replaced by this one
    // status.
    return kUsageStatus;
  }
  // print can be the fallback because the parse has made sure of a subcommand. users and audit
  // become Command::serve, and from here on only the arguments tell them apart.
  line.command = app.got_subcommand(write)       ? Command::write
                 : app.got_subcommand(dump)      ? Command::dump
                 : app.got_subcommand("batch")   ? Command::batch
                 : app.got_subcommand(serve)     ? Command::serve
                 : app.got_subcommand(users)     ? Command::serve
                 : app.got_subcommand(audit)     ? Command::serve
                 : app.got_subcommand(schema)    ? Command::schema
                 : app.got_subcommand(reference) ? Command::reference
                                                 : Command::print;
  if (app.got_subcommand(serve)) line.serveArguments = serve->remaining();
  for (CLI::App* handed : {users, audit})
    if (app.got_subcommand(handed)) {
      // The subcommand's name goes back in front: "users X Y" leaves "X", "Y" and is handed on as
      // "users", "X", "Y". Arguments of serve get no such first word.
      line.serveArguments = handed->remaining();
      line.serveArguments.insert(line.serveArguments.begin(), handed->get_name());
    }
  return line;
}

}  // namespace qz
