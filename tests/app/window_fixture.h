#pragma once
// The window as the user meets it, on the offscreen platform: a program
// folder (settings file and Installers beside the program), a recording
// desktop in place of the shell, dialogs and the program's end, and a home
// folder without game clients, so that nothing of the machine is found.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "app/Unit1.h"
#include "common/cp1251.h"
#include "support/temp_folder.h"

namespace glossarion::test {

class RecordingDesktop final : public Desktop {
public:
    std::string BrowseForFolder(const std::u16string& title) override {
        browseTitles.push_back(title);
        return browseAnswer;
    }
    void Open(const std::u16string& verb, const std::string& target) override {
        opened.push_back(Utf16ToUtf8(verb) + " " + target);
    }
    void ShowError(const std::u16string& message) override { errors.push_back(message); }
    void StartScript(const std::filesystem::path& folder, const std::string& script) override {
        scripts.push_back((folder / script).string());
    }
    void Quit() override { ++quits; }

    std::string browseAnswer;
    std::vector<std::u16string> browseTitles;
    std::vector<std::string> opened;
    std::vector<std::u16string> errors;
    std::vector<std::string> scripts;
    int quits = 0;
};

class WindowTest : public testing::Test {
protected:
    static constexpr const char* kProgramName = "glossarion";

    void SetUp() override {
        savedHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home.Path().c_str(), 1);
        messages_ = BuildMessageTable();
    }
    void TearDown() override {
        form.reset();
        setenv("HOME", savedHome_.c_str(), 1);
    }

    // The settings file as the user's last run left it (UTF-8 here,
    // Windows-1251 on disk).
    void WriteSettings(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += Utf8ToCp1251(line) + "\r\n";
        WriteBytes(SettingsFile(), text);
    }
    std::filesystem::path SettingsFile() const { return program.Path() / "Glossarion.ini"; }
    std::string SettingsText() const { return Cp1251ToUtf8(ReadBytes(SettingsFile())); }

    TForm1& Open() {
        form = std::make_unique<TForm1>(
            desktop, ProgramPlace{program.Path(), kProgramName, program.Path()});
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }
    // Closes the window as the user does and starts it again.
    TForm1& Reopen() {
        EXPECT_TRUE(form->close());
        form.reset();
        return Open();
    }

    template <typename Widget>
    Widget* Control(const char* name) const {
        auto* widget = form->findChild<Widget*>(name);
        if (widget == nullptr) ADD_FAILURE() << "no control " << name;
        return widget;
    }
    QStringList ShownTitles() const {
        QStringList titles;
        auto* list = Control<QListWidget>("lv_Games");
        for (int i = 0; i < list->count(); ++i) titles << list->item(i)->text();
        return titles;
    }
    QString SelectedTitle() const {
        const auto selected = Control<QListWidget>("lv_Games")->selectedItems();
        return selected.isEmpty() ? QString() : selected.front()->text();
    }
    void ClickGame(const QString& title) {
        auto* list = Control<QListWidget>("lv_Games");
        const auto found = list->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        list->setCurrentItem(found.front());
    }
    QStringList MemoLines() const;
    // The message table's entry as the user reads it.
    QString Entry(size_t index) const { return QString::fromStdU16String((*messages_)[index]); }

    TempFolder program;
    TempFolder home;
    RecordingDesktop desktop;
    std::unique_ptr<TForm1> form;

private:
    std::string savedHome_;
    std::shared_ptr<const TMessage> messages_;
};

// Types text as key presses (QTest::keyClicks knows Latin keys only).
void TypeInto(QWidget* edit, const QString& text);
// The index of the chosen radio button of a radio group control, -1 for none.
int RadioChoice(QWidget* group);
// Chooses the radio button at index as a click does.
void ChooseRadio(QWidget* group, int index);

}  // namespace glossarion::test

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& lines, std::ostream* out) {
    *out << '"' << lines.join("\" \"").toStdString() << '"';
}
