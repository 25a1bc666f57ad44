/*
 * Checks the parser that turns the nested block text of an object file into an ObjectDefinition,
 * or into nothing when the text is malformed. Two sample texts, one as a plug-in writes it and one
 * as the host stores it, are read in full, and a table of small texts then probes the grammar one
 * rule at a time. WithCrLf and Nested derive variants from these: other line ends, and nesting up
 * to and beyond the depth limit. The last tests feed very deep and cut-off input, which must be
 * refused in an orderly way.
 */
#include "host/files/object_definition.h"

#include <gtest/gtest.h>

#include <string>

namespace host::files {
namespace {

// What a plug-in writes for an object it creates.
const char* const kPluginObject =
    "<bgno>\n<wobj>\nmobj\n<bgno>\n<flag>\n307509\n<detl>\n1\n<kmmd>\n"
    "<bgno>\n<modl>\nnorm\nabc\n<endo>\n<endo>\n<endo>\n";

// One of the host's own model files.
const char* const kModelFile =
    "<bgno>\n<wobj>\nmobj\n<bgno>\n<modl>\nnorm\nbuddy_gglider0\n<size>\n0.05\n<rest>\n4.5\n<endo>\n<endo>\n";

std::string WithCrLf(std::string text) {
  // The insertion pushes the newline to at + 1, so the search resumes at at + 2; starting one
  // earlier would find the same newline forever. For "a\nb", at is 1, the text becomes "a\r\nb"
  // and the search goes on at 3.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
  return text;
}

// `depth` blocks, each the only item's block of the one above, a model in the innermost.
std::string Nested(int depth) {
  std::string text;
  // The outermost block has no key before it, the inner ones need one. Nested(2) gives <bgno>,
  // <nest>, <bgno>, <modl>, deep, <endo>, <endo>.
  for (int level = 0; level < depth; ++level) text += level == 0 ? "<bgno>\n" : "<nest>\n<bgno>\n";
  text += "<modl>\ndeep\n";
  for (int level = 0; level < depth; ++level) text += "<endo>\n";
  return text;
}

TEST(ObjectDefinition, ReadsWhatAPluginWrites) {
  const std::optional<ObjectDefinition> definition = ParseObjectDefinition(kPluginObject);
  ASSERT_TRUE(definition);
  EXPECT_EQ(definition->kind, "mobj");
  // <modl> has two value lines here, norm and abc, and the last one names the model.
  EXPECT_EQ(definition->model, "abc");
  EXPECT_EQ(definition->flags, 307509);
  EXPECT_FALSE(definition->size);
  EXPECT_FALSE(definition->restHeight);
  // Each <bgno> counts, the top one included: the outer block, the one under mobj and the one
  // under <kmmd>.
  EXPECT_EQ(definition->blocks, 3);
}

TEST(ObjectDefinition, ReadsTheHostsModelFiles) {
  const std::optional<ObjectDefinition> definition = ParseObjectDefinition(WithCrLf(kModelFile));
  ASSERT_TRUE(definition);
  EXPECT_EQ(definition->kind, "mobj");
  EXPECT_EQ(definition->model, "buddy_gglider0");
  EXPECT_EQ(definition->size, 0.05);
  EXPECT_EQ(definition->restHeight, 4.5);
  EXPECT_FALSE(definition->flags);
  EXPECT_EQ(definition->blocks, 2);
}

struct Row {
  const char* name;
  std::string text;
  const char* model;  // null when the text is malformed
};

TEST(ObjectDefinition, AcceptsWellFormedAndRefusesMalformedText) {
  // Each malformed row breaks the grammar in one place, so its name tells which rule failed. The
  // first <modl> in reading order decides, even one in a nested block ahead of the outer block's
  // own; when it has no value, a later one does not stand in for it.
  const Row rows[] = {
      {"plug-in object", kPluginObject, "abc"},
      {"CRLF", WithCrLf(kPluginObject), "abc"},
      {"no final newline", "<bgno>\n<modl>\nm\n<endo>", "m"},
      {"blanks around lines and blank lines",
       "\n \t\n  <bgno> \n\t<wobj>\n\n mobj \r\n<modl>\n  a b  \n<endo>\t\n\n \n", "a b"},
      {"empty blocks", "<bgno>\n<a>\n<bgno>\n<endo>\n<modl>\nm\n<endo>\n", "m"},
      {"first <modl> wins", "<bgno>\n<k>\n<bgno>\n<modl>\nfirst\n<endo>\n<modl>\nsecond\n<endo>\n", "first"},
      {"depth 15", Nested(kMaxObjectBlockDepth - 1), "deep"},
      {"depth 16", Nested(kMaxObjectBlockDepth), "deep"},
      {"empty", "", nullptr},
      {"blank only", " \n\r\n\t", nullptr},
      {"text before the top block", "x\n<bgno>\n<modl>\nm\n<endo>\n", nullptr},
      {"key before the top block", "<wobj>\n<bgno>\n<modl>\nm\n<endo>\n", nullptr},
      {"text after the top block", "<bgno>\n<modl>\nm\n<endo>\nx\n", nullptr},
      {"second top block", "<bgno>\n<modl>\nm\n<endo>\n<bgno>\n<endo>\n", nullptr},
      {"extra <endo>", "<bgno>\n<modl>\nm\n<endo>\n<endo>\n", nullptr},
      {"missing <endo>", "<bgno>\n<k>\n<bgno>\n<modl>\nm\n<endo>\n", nullptr},
      {"lone <endo>", "<endo>\n", nullptr},
      {"value before any key", "<bgno>\nm\n<modl>\nm\n<endo>\n", nullptr},
      {"value before any key of a nested block", "<bgno>\n<k>\n<bgno>\nv\n<modl>\nm\n<endo>\n<endo>\n", nullptr},
      {"block not after a key", "<bgno>\n<bgno>\n<modl>\nm\n<endo>\n<endo>\n", nullptr},
      {"two blocks for one key", "<bgno>\n<k>\n<bgno>\n<endo>\n<bgno>\n<endo>\n<modl>\nm\n<endo>\n", nullptr},
      {"value after a nested block", "<bgno>\n<modl>\nm\n<bgno>\n<endo>\nv\n<endo>\n", nullptr},
      {"depth 17", Nested(kMaxObjectBlockDepth + 1), nullptr},
      {"no <modl>", "<bgno>\n<wobj>\nmobj\n<endo>\n", nullptr},
      {"<modl> without a value", "<bgno>\n<modl>\n<endo>\n", nullptr},
      {"first <modl> without a value", "<bgno>\n<modl>\n<k>\n<bgno>\n<modl>\nm\n<endo>\n<endo>\n", nullptr},
      {"not a key line", "<bgno>\n<modl\nm\n<endo>\n", nullptr},
      {"empty key name", "<bgno>\n<>\n<modl>\nm\n<endo>\n", nullptr},
      {"bracket inside a key", "<bgno>\n<mo>dl>\n<modl>\nm\n<endo>\n", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<ObjectDefinition> definition = ParseObjectDefinition(row.text);
    // Stops at the first row that disagrees, which also keeps the null model of a malformed row
    // out of the comparison below.
    ASSERT_EQ(definition.has_value(), row.model != nullptr);
    if (definition) {
      EXPECT_EQ(definition->model, row.model);
    }
  }
}

TEST(ObjectDefinition, NumbersThatDoNotParseAreLeftOut) {
  // A number must take up its whole line: 4.5m and 12x are dropped entirely instead of being read
  // as 4.5 and 12. Such a field is left empty and the rest of the definition stays valid.
  const std::optional<ObjectDefinition> definition =
      ParseObjectDefinition("<bgno>\n<modl>\nm\n<size>\nbig\n<rest>\n4.5m\n<flag>\n12x\n<size>\n2\n<endo>\n");
  ASSERT_TRUE(definition);
  EXPECT_FALSE(definition->size);  // only the first <size> counts
  EXPECT_FALSE(definition->restHeight);
  EXPECT_FALSE(definition->flags);
  EXPECT_EQ(definition->kind, "m");  // <modl> is the top block's first key
}

TEST(ObjectDefinition, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // The depth limit has to act while the text is being read. A recursive parser that measured the
  // depth afterwards would already have used a stack frame for each of the 100000 levels.
  EXPECT_FALSE(ParseObjectDefinition(Nested(100000)));
}

// Every prefix of a valid text is cut short of its last "<endo>" and so
// malformed; each is its own buffer, so the sanitizer builds see a read past it.
TEST(ObjectDefinition, EveryPrefixIsReadSafely) {
  const std::string text = WithCrLf(kModelFile);
  // At this length the prefix ends with the last <endo>. One byte more adds a lone CR and two the
  // whole line end, and both are accepted as well, hence the >= below.
  const std::size_t complete = text.size() - 2;  // all but the final CRLF
  for (std::size_t length = 0; length <= text.size(); ++length) {
    const std::string prefix = text.substr(0, length);
    EXPECT_EQ(ParseObjectDefinition(prefix).has_value(), length >= complete) << length;
  }
}

}  // namespace
}  // namespace host::files
