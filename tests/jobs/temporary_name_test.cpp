// The hidden name a text is written under before it is put in place.
#include "jobs/temporary_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/path_rules.h"

namespace {

TEST(TemporaryName, HiddenBesideItsTargetAndShortEnoughForAnyTargetName) {
  const std::string folder = JoinPath("texts", "");
  const std::string plain = TemporaryNameFor(JoinPath("texts", "a.txt"), 1);
  EXPECT_EQ(plain.rfind(folder + ".a.txt.", 0), 0u) << plain;
  EXPECT_EQ(plain.substr(plain.size() - 5), ".part");
  EXPECT_EQ(plain.size(), folder.size() + std::string(".a.txt.XXXXXX.part").size());
  EXPECT_NE(TemporaryNameFor(JoinPath("texts", "a.txt"), 2), plain);

  // 250 bytes of name: the target fits a 255-byte file system name, its temporary name must too,
  // and a cut never splits a character.
  std::string longName;
  while (longName.size() < 240) longName += "论语";
  longName += "x.txt";
  const std::string shortened = FileNameOf(TemporaryNameFor(JoinPath("texts", longName), 3));
  EXPECT_LE(shortened.size(), 80u) << shortened;
  EXPECT_EQ(shortened.front(), '.');
  EXPECT_EQ(shortened.substr(shortened.size() - 5), ".part");
  const std::string allAscii(300, 'b');
  EXPECT_EQ(FileNameOf(TemporaryNameFor(allAscii, 4)).rfind("." + std::string(64, 'b') + ".", 0), 0u);
}

}  // namespace

// What a killed run leaves is told by its name alone, so that a later run never takes it for a book;
// names a user may well give a file are not.
TEST(TemporaryName, ItsFormIsToldFromTheNameAlone) {
  for (const std::string& target : std::vector<std::string>{"a.txt", "长名字的书.txt", std::string(300, 'x') + ".txt", ".h.txt"}) {
    for (std::uint64_t salt : {0ull, 1ull, 0xFFFFFFFFFFFFFFFFull}) {
      EXPECT_TRUE(HasTemporaryNameForm(FileNameOf(TemporaryNameFor(target, salt)))) << target << " " << salt;
    }
  }
  for (const char* name : {"a.part", ".a.part", "..abc123.part", ".a.txt.ABC123.part", ".a.txt.abc12.part",
                           ".a.txt-abc123.part", ".a.txt.abc123.part2", "a.txt.abc123.part", ".a.txt.abc_23.part"}) {
    EXPECT_FALSE(HasTemporaryNameForm(name)) << name;
  }
}
