// The association tool's one window: the open commands in force and the kept ones, and the
// buttons that keep, register and restore.
#pragma once

#include "registry.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

using RegistryFactory = std::function<std::unique_ptr<Registry>()>;

class AssocForm : public QWidget {
public:
    // toolFolder is the folder of the running program, where the player lies.
    AssocForm(RegistryFactory makeRegistry, ToolHost& host, QString toolFolder);
    ~AssocForm() override;

    void FormCreate();
    void test();
    bool doppelt(const QPlainTextEdit* memo) const;
    void Button1Click();
    void sichernBClick();
    void zurBClick();

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QLabel* Label2;
    QPlainTextEdit* Memo2;
    QPushButton* sichernB;
    QPushButton* zurB;
    QPushButton* Button1;
    QListWidget* ListBox1;

    const std::array<QString, 4> endungen{".pls", ".m3u", ".mp3", ".xpl"};
    std::array<QString, 4> alte_klassen;
    QString wert;

private:
    void createControls();
    void showCommandOf(const QString& className, QPlainTextEdit* memo);

    RegistryFactory makeRegistry_;
    ToolHost& host_;
    QString toolFolder_;
    std::unique_ptr<Registry> reg_;
};
