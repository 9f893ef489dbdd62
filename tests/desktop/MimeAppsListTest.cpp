// Edits of mimeapps.list: the lines for our type change, everything else stays as it was.

#include "desktop/MimeAppsList.h"

#include <gtest/gtest.h>

using brenmoor::desktop::MimeAppsList;

namespace {

// Parses a mimeapps.list, applies one of two edits for a single type and compares the bytes that
// come out. MakeDefault stands for a set-up run, which claims the default, adds the association
// and undoes a removal. AddAssociation stands for a start with a file, which leaves the default
// and a removal to the user. The rows give the text before and after, so comments, other types,
// line endings and the order of groups are checked along with the edited line.
enum class Edit { MakeDefault, AddAssociation };

struct MimeAppsCase {
    // Used as the test's name, so it must not contain spaces.
    const char* name;
    const char* before;
    Edit edit;
    // The complete file, not an excerpt; equal to before when the edit must leave the list alone.
    const char* after;
};

class MimeAppsEdit : public ::testing::TestWithParam<MimeAppsCase> {};

TEST_P(MimeAppsEdit, ChangesOnlyTheLinesForTheType) {
    const MimeAppsCase& c = GetParam();
    MimeAppsList list;
    // An empty text has to parse too, as EmptyFileSetUp starts from one.
    ASSERT_TRUE(list.parse(c.before));
    const QString type = QStringLiteral("application/x-brenmoor-gdb");
    const QString id = QStringLiteral("brenmoor.desktop");
    if (c.edit == Edit::MakeDefault) {
        // This single call has to bring about all three effects; the test does not call
        // addAssociation as well.
        list.makeDefault(type, id);
    } else {
        list.addAssociation(type, id);
    }
    EXPECT_EQ(list.bytes().toStdString(), std::string(c.after));
    // The expected flag comes from the texts themselves: false for AlreadyInPlace, true when a
    // byte differs. The std::string on the left matters, since comparing the two pointers would
    // compare addresses and not contents.
    EXPECT_EQ(list.changed(), std::string(c.before) != c.after);
}

// Holds a comment, a line for another type in each group and a default chosen by the user, and is
// run through both edits to show where they differ.
constexpr const char* userFile = "# my settings\n"
                                 "[Default Applications]\n"
                                 "text/plain=gedit.desktop;\n"
                                 "application/x-brenmoor-gdb=viewer.desktop;\n"
                                 "\n"
                                 "[Added Associations]\n"
                                 "image/png=gimp.desktop;\n";

// A new default goes to the front of its line, a new association to the end.
// OpenAppendsAfterTheUsersChoices begins without a closing semicolon: viewer.desktop becomes
// viewer.desktop;brenmoor.desktop; with both separators in place. AlreadyInPlace keeps its \r\n
// endings. In SetUpUndoesARemoval the line goes but its group header stays, and "# end" gets the
// newline it lacked before new groups follow. A removal listed twice loses both lines, since one
// left over would still hide the program, while for a default listed twice the last line alone is
// edited.
INSTANTIATE_TEST_SUITE_P(
    Cases, MimeAppsEdit,
    ::testing::Values(
        MimeAppsCase{.name = "EmptyFileSetUp",
                     .before = "",
                     .edit = Edit::MakeDefault,
                     .after = "[Default Applications]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n\n"
                              "[Added Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"},
        MimeAppsCase{
            .name = "UsersDefaultSurvivesOpen",
            .before = userFile,
            .edit = Edit::AddAssociation,
            .after = "# my settings\n[Default Applications]\ntext/plain=gedit.desktop;\n"
                     "application/x-brenmoor-gdb=viewer.desktop;\n\n[Added Associations]\nimage/png=gimp.desktop;\n"
                     "application/x-brenmoor-gdb=brenmoor.desktop;\n"},
        MimeAppsCase{.name = "SetUpTakesTheDefaultKeepingTheRest",
                     .before = userFile,
                     .edit = Edit::MakeDefault,
                     .after = "# my settings\n[Default Applications]\ntext/plain=gedit.desktop;\n"
                              "application/x-brenmoor-gdb=brenmoor.desktop;viewer.desktop;\n\n[Added Associations]\n"
                              "image/png=gimp.desktop;\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"},
        MimeAppsCase{.name = "OpenAppendsAfterTheUsersChoices",
                     .before = "[Added Associations]\napplication/x-brenmoor-gdb=viewer.desktop\n",
                     .edit = Edit::AddAssociation,
                     .after = "[Added Associations]\napplication/x-brenmoor-gdb=viewer.desktop;brenmoor.desktop;\n"},
        MimeAppsCase{.name = "AlreadyInPlace",
                     .before = "[Added Associations]\r\napplication/x-brenmoor-gdb=brenmoor.desktop;\r\n",
                     .edit = Edit::AddAssociation,
                     .after = "[Added Associations]\r\napplication/x-brenmoor-gdb=brenmoor.desktop;\r\n"},
        MimeAppsCase{.name = "RemovedByTheUserStaysRemovedOnOpen",
                     .before = "[Removed Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n",
                     .edit = Edit::AddAssociation,
                     .after = "[Removed Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"},
        MimeAppsCase{.name = "SetUpUndoesARemoval",
                     .before = "[Removed Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n# end",
                     .edit = Edit::MakeDefault,
                     .after = "[Removed Associations]\n# end\n\n[Default Applications]\n"
                              "application/x-brenmoor-gdb=brenmoor.desktop;\n\n[Added Associations]\n"
                              "application/x-brenmoor-gdb=brenmoor.desktop;\n"},
        // Readers take the last line for a type: that one changes, an earlier one stays as it was.
        MimeAppsCase{.name = "SetUpTakesTheDefaultListedTwice",
                     .before = "[Default Applications]\napplication/x-brenmoor-gdb=viewer.desktop;\n"
                               "application/x-brenmoor-gdb=other.desktop;\n",
                     .edit = Edit::MakeDefault,
                     .after = "[Default Applications]\napplication/x-brenmoor-gdb=viewer.desktop;\n"
                              "application/x-brenmoor-gdb=brenmoor.desktop;other.desktop;\n\n[Added Associations]\n"
                              "application/x-brenmoor-gdb=brenmoor.desktop;\n"},
        MimeAppsCase{.name = "OpenAddsToTheAssociationListedTwice",
                     .before = "[Added Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"
                               "application/x-brenmoor-gdb=viewer.desktop;\n",
                     .edit = Edit::AddAssociation,
                     .after = "[Added Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"
                              "application/x-brenmoor-gdb=viewer.desktop;brenmoor.desktop;\n"},
        MimeAppsCase{.name = "SetUpUndoesARemovalListedTwice",
                     .before = "[Removed Associations]\napplication/x-brenmoor-gdb=brenmoor.desktop;\n"
                               "image/png=gimp.desktop;\napplication/x-brenmoor-gdb=brenmoor.desktop;\n",
                     .edit = Edit::MakeDefault,
                     .after = "[Removed Associations]\nimage/png=gimp.desktop;\n\n[Default Applications]\n"
                              "application/x-brenmoor-gdb=brenmoor.desktop;\n\n[Added Associations]\n"
                              "application/x-brenmoor-gdb=brenmoor.desktop;\n"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
