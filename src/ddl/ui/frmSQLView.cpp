/*
 * Shows a text read-only in a fixed-width, non-wrapping editor with save and back buttons. setText
 * stores the whole text in m_fullText, while the editor shows only what TextDisplayShownText
 * returns. The save button writes m_fullText, so saving keeps any part the display left out.
 */
#include "ddl/ui/frmSQLView.h"

#include "controls/AccessibleTexts.h"
#include "ddl/TextDisplay.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{

frmSQLView::frmSQLView(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmSQLView"));
    setWindowTitle(QStringLiteral("SQL文"));
    setModal(true);

    txtSQL = new QPlainTextEdit(this);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setAccessibleName(QStringLiteral("SQL文"));
    txtSQL->setReadOnly(true);
    txtSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A fixed-width font without wrapping keeps each SQL line's layout as written.
    txtSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    cmdSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("戻る(&X)"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Saves the kept whole text, not the editor contents.
    connect(cmdSave, &QPushButton::clicked, this, [this] { SaveDisplayedText(m_state, m_fullText); });
    // QDialog closes on Esc through reject(), which makes 戻る the cancel button.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtSQL);
    layout->addLayout(buttons);
    resize(640, 480);
    DescribeControlsByTips(this);
}

void frmSQLView::setText(const QString &text, const QString &title)
{
    m_fullText = text;
    // An empty title keeps the caption SQL文.
    if (!title.isEmpty())
        setWindowTitle(title);
    txtSQL->setPlainText(TextDisplayShownText(text));
}

void S_Display(AppState &state, const QString &text, const QString &title, QWidget *parent)
{
    frmSQLView view(state, parent);
    view.setText(text, title);
    view.exec();
}

} // namespace veld
