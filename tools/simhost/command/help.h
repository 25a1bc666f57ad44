// How simhost's help reads: the layout of every command's help, the exit
// status each command answers, and where the manual is.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace simhost::command {

// CLI11's layout, made for a reader: descriptions wrapped to the terminal's
// usual 80 columns, each option's type once ("INT in [1 - 1000]", not
// "INT:INT in ..."), what an option excludes said beside its description,
// and each command's footer kept in --help-all.
class HelpFormat : public CLI::Formatter {
 public:
  HelpFormat();
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
  std::string make_description(const CLI::App* command) const override;
  std::string make_subcommand(const CLI::App* command) const override;
  std::string make_help(const CLI::App* command, std::string name, CLI::AppFormatMode mode) const override;

  static constexpr std::size_t kWidth = 80;
  static constexpr std::size_t kColumn = 30;
};

// The footers of simhost's own help and of each command's: the exit status
// it answers, and where to read on.
extern const char kMainFooter[];
extern const char kRunFooter[];
extern const char kValidateFooter[];
extern const char kSweepFooter[];
extern const char kReplayFooter[];

// A mistake on the command line as simhost says every other one, on one
// line: "simhost: ...; see simhost run --help".
std::string FailureMessage(const CLI::App* app, const CLI::Error& error);

}  // namespace simhost::command
