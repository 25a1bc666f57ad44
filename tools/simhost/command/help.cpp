#include "tools/simhost/command/help.h"

#include <sstream>
#include <string>
#include <string_view>

namespace simhost::command {

namespace {

// `text` broken at spaces into lines of at most `width`, its own line breaks
// kept; a word longer than a line stands alone.
std::string Wrapped(std::string_view text, std::size_t width) {
  // lineStart is the offset in `wrapped` where the current line begins, so size() - lineStart is
  // that line's length, and equality means that no word stands on it yet.
  std::string wrapped;
  std::size_t lineStart = 0;
  for (std::size_t at = 0; at < text.size();) {
    // With no separator left, find_first_of gives npos and min turns that into the end of the
    // text; `at` then becomes size + 1 and the loop ends.
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::size_t wordLength = end - at;
    // The 1 is the space that would join the word to the line. With width 5, "ab cd ef" puts "ab
    // cd" on one line (2 + 1 + 2 = 5 still fits), and "ef" would make 8, so it starts the next. An
    // empty line is never broken, which is how a word longer than the width gets a line to itself.
    if (wrapped.size() > lineStart && wrapped.size() - lineStart + 1 + wordLength > width) {
      wrapped += '\n';
      lineStart = wrapped.size();
    } else if (wrapped.size() > lineStart) {
      // Two spaces in a row give an empty word here, so a double space inside a line survives,
      // while spaces at the start of a line are dropped.
      wrapped += ' ';
    }
    wrapped.append(text.substr(at, wordLength));
    // A line break in the text starts a new line whatever the length so far, so paragraphs and
    // blank lines come through.
    if (end < text.size() && text[end] == '\n') {
      wrapped += '\n';
      lineStart = wrapped.size();
    }
    at = end + 1;
  }
  return wrapped;
}

// "INT:INT in [1 - 10]" as "INT in [1 - 10]": a range names its type again.
std::string TypeOnce(const std::string& type) {
  const std::size_t colon = type.find(':');
  if (colon == std::string::npos) return type;
  const std::string_view first(type.data(), colon);
  const std::string_view rest = std::string_view(type).substr(colon + 1);
  // The space after the repeated name is required, so "INT:INTEGER" stays whole although its
  // second part begins with "INT". "TEXT:FILE" stays too, as the two names differ.
  return rest.starts_with(first) && rest.substr(first.size()).starts_with(' ') ? std::string(rest) : type;
}

// 80 - 30 = 50 characters, what is left of a line beside the column of names. The constructor
// gives CLI11 the same kColumn; if the two came apart, wrapped lines would run past the width or
// stop short of it.
constexpr std::size_t kDescriptionWidth = HelpFormat::kWidth - HelpFormat::kColumn;

}  // namespace

// The labels replace words that CLI11's formatter looks up by key, so the left-hand strings must
// match the library's own exactly.
HelpFormat::HelpFormat() {
  column_width(kColumn);
  label("Positionals", "Arguments");
  label("Subcommands", "Commands");
  label("SUBCOMMAND", "COMMAND");
}

// A flag takes no value, so its type size is 0 and nothing is added after its name. An option with
// a value reads, for example, " INT in [1 - 10]=5".
std::string HelpFormat::make_option_opts(const CLI::Option* option) const {
  std::ostringstream out;
  if (option->get_type_size() != 0) {
    if (!option->get_type_name().empty()) out << ' ' << TypeOnce(option->get_type_name());
    if (!option->get_default_str().empty()) out << '=' << option->get_default_str();
    if (option->get_expected_max() == CLI::detail::expected_max_vector_size) out << " ...";
    // The usage line shows a positional argument that is required.
    if (option->get_required() && !option->get_positional()) out << ' ' << get_label("REQUIRED");
  }
  return out.str();
}

// The exclusions are added before wrapping, so they count towards the width and break like the
// rest of the description.
std::string HelpFormat::make_option_desc(const CLI::Option* option) const {
  std::string description = option->get_description();
  for (const CLI::Option* other : option->get_excludes()) description += " (not with " + other->get_name() + ")";
  return Wrapped(description, kDescriptionWidth);
}

// Starts from CLI11's finished description rather than the bare text, so whatever the library adds
// to it is wrapped as well. An empty one is passed on as it is, since the added line break would
// leave a blank line at the top.
std::string HelpFormat::make_description(const CLI::App* command) const {
  const std::string description = CLI::Formatter::make_description(command);
  return description.empty() ? description : Wrapped(description, kWidth) + "\n";
}

// The text is wrapped first because format_help does not choose breaks itself: it indents to the
// column after each line break it finds.
std::string HelpFormat::make_subcommand(const CLI::App* command) const {
  std::ostringstream out;
  CLI::detail::format_help(out, command->get_display_name(true), Wrapped(command->get_description(), kDescriptionWidth),
                           column_width_);
  return out.str();
}

std::string HelpFormat::make_help(const CLI::App* command, std::string name, CLI::AppFormatMode mode) const {
  std::string help = CLI::Formatter::make_help(command, std::move(name), mode);
  // The manual page is made from --help-all and says this in sections of its own.
  const std::string footer = make_footer(command);
  // Cuts just the footer at the very end, that of the command the help was asked for; a footer
  // further up belongs to a command listed inside and stays. The comparison with the text's end
  // means that help laid out otherwise is returned whole.
  if (mode == CLI::AppFormatMode::All && !footer.empty() && help.ends_with("\n" + footer)) {
    // The extra 1 is the line break before the footer: a footer of 200 characters takes 201 off
    // the end.
    help.resize(help.size() - footer.size() - 1);
  }
  return help;
}

// These arrays have external linkage because help.h declares them extern first; without that
// include, const would make each one private to this file. No footer passes through Wrapped, so
// every line has to be kept within 80 columns by hand.
const char kMainFooter[] =
    "Exit status: 0 the command did what it was asked; 1 the flight or a test failed;\n"
    "2 the command line or an input is bad. Each command's --help says more.\n"
    "\n"
    "The manual: docs/simhost.md (from the Debian package, in\n"
    "/usr/share/doc/gliding-addon-simhost/docs/); man simhost where installed.";

// The status for a signal follows the shell's habit: Ctrl-C sends SIGINT, signal 2, hence 128 + 2
// = 130.
const char kRunFooter[] =
    "Exit status:\n"
    "  0      the flight showed what its scenario expects, with no breach of the\n"
    "         plug-in contract\n"
    "  1      it did not: the summary says what is missing\n"
    "  2      the scenario or the command line is bad, the output folder is in\n"
    "         use by another run, the output cannot be written, or a plug-in\n"
    "         called exit\n"
    "  128+N  signal N ended the flight early (Ctrl-C: 130); what was flown is\n"
    "         written\n"
    "\n"
    "The manual: docs/simhost.md, and man simhost where installed.";

const char kValidateFooter[] =
    "Exit status:\n"
    "  0  every test passed\n"
    "  1  a test failed\n"
    "  2  bad input: a plug-in that cannot be opened, a bad --world or --host-folder,\n"
    "     or a bad command line\n"
    "  3  the host itself failed while a test ran\n"
    "\n"
    "The manual: docs/simhost.md, and man simhost where installed.";

const char kSweepFooter[] =
    "Exit status:\n"
    "  0      every run flew and showed what its scenario expects\n"
    "  1      a run failed or never flew: its row in sweep.csv gives its status\n"
    "  2      the command line, the scenario, a setting or a collected plan is\n"
    "         bad, the folder is in use, the jobs file would replace a file\n"
    "         simhost did not write, or --plot names a figure no run has (the\n"
    "         tables are written still)\n"
    "  128+N  signal N stopped the sweep; the table of what flew is written\n"
    "\n"
    "The manual: docs/sweeps.md and docs/simhost.md; man simhost where installed.";

const char kReplayFooter[] =
    "The page opens from the disk in a browser, with no network: the track on the\n"
    "map, the barograph, the climb rate from the track and the climbs the flight\n"
    "analysis finds, with the task of the log's C records.\n"
    "\n"
    "Exit status:\n"
    "  0  the page was written\n"
    "  2  the log cannot be read or is no flight's (the line that is wrong is\n"
    "     named), the page would replace a file simhost did not write, it cannot\n"
    "     be written, or the command line is bad\n"
    "\n"
    "The manual: docs/simhost.md, and man simhost where installed.";

// get_subcommands() without a filter gives the commands that were parsed from the command line, so
// the hint names the first one given, and simhost's general help when none was recognised.
std::string FailureMessage(const CLI::App* app, const CLI::Error& error) {
  std::string help = app->get_name() + " --help";
  const std::vector<CLI::App*> given = app->get_subcommands();
  if (!given.empty()) help = app->get_name() + " " + given.front()->get_name() + " --help";
  return app->get_name() + ": " + error.what() + "; see " + help + "\n";
}

}  // namespace simhost::command
