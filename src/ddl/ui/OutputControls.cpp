/*
 * Builds the controls the output screens share and supports a run's progress. The path box and the
 * run buttons hand their widgets back through reference parameters. showOutputProgress places a
 * bar using the positions of those widgets, and keepGoingWhile turns a flag that the stop button
 * clears into the hook a run calls.
 */
#include "ddl/ui/OutputControls.h"

#include "controls/clsPrgBar.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace veld
{

QGroupBox *makeOutputPathBox(QWidget *parent, const QString &pathTip, QLineEdit *&path, QPushButton *&browse)
{
    auto *box = new QGroupBox(QStringLiteral("保存先"), parent);
    nameControl(box, "fraPath", box->title());
    path = new QLineEdit(box);
    nameControl(path, "txtPath", QStringLiteral("保存先"), pathTip);
    browse = new QPushButton(QStringLiteral("..."), box);
    nameControl(browse, "cmdGetPath", QStringLiteral("保存先の選択"), QStringLiteral("保存先を選択します"));
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(path);
    layout->addWidget(browse);
    return box;
}

QHBoxLayout *makeOutputRunButtons(QWidget *parent, QPushButton *&exe, QPushButton *&stop, QPushButton *&exit)
{
    exe = new QPushButton(QStringLiteral("出力開始(&O)"), parent);
    nameControl(exe, "cmdExe", QStringLiteral("出力開始"));
    exe->setDefault(true);
    stop = new QPushButton(QStringLiteral("中断"), parent);
    nameControl(stop, "cmdStop", QStringLiteral("中断"), QStringLiteral("出力を中断します (Esc)"));
    // Hidden at first; a screen swaps it with the run button for as long as a run lasts.
    stop->hide();
    exit = new QPushButton(QStringLiteral("終了(&X)"), parent);
    nameControl(exit, "cmdExit", QStringLiteral("終了"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(exe);
    row->addWidget(stop);
    row->addWidget(exit);
    return row;
}

void showOutputProgress(clsPrgBar &bar, QWidget *screen, const QWidget *pathBox, const QWidget *runButton, int width)
{
    bar.SetParentObject(screen);
    // The bar takes its left edge from the path box and its top from the run button, and it is 20
    // pixels high.
    bar.Create(pathBox->x(), runButton->y(), width, 20, true, false);
    bar.SetBackColor(QColor(255, 255, 255));
    bar.SetBarColor(QColor(0, 0, 255));
    bar.SetRange(100, 0);
}

std::function<bool()> keepGoingWhile(const bool &running)
{
    // The flag is captured by reference, so a change made by the stop button is seen on the next
    // call; processEvents is what lets that click be handled while the run is going.
    return [&running] {
        QApplication::processEvents();
        return running;
    };
}

} // namespace veld
