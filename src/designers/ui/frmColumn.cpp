/*
 * A modal dialog that edits one column's attributes as text. The constructor builds the form,
 * fills the type list and sets up a fixed 0–127 spin for the scale box; each type change rebuilds
 * the length spin with that type's range and enables the length and scale boxes to match. `load`
 * parses the given text into the controls, and `F_ShowForm` then runs the dialog and returns
 * `m_result`. `m_result` starts as the given text and is replaced only when `RegisterColumn`
 * accepts the entries on "登録". An event filter highlights the focused box, upper-cases the name on
 * leaving it, and turns Enter into a focus move.
 */
#include "designers/ui/frmColumn.h"

#include "controls/SpinRange.h"
#include "controls/clsControl.h"
#include "designers/ui/TableDesignUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{
namespace
{

// Width of each numeric box and its holder; `replaceLengthSpin` resets the length box to this
// width before attaching a new spin beside it.
constexpr int kBoxWidth = 90;
// Applied by `eventFilter` on FocusIn to the Base, Window and Button roles; FocusOut puts back a
// default palette.
const QColor kFocusColour(255, 255, 100);

// A text box in a holder without a layout, so that its spin can sit beside it.
QLineEdit *spinBox(QWidget *parent, QWidget *&holder)
{
    holder = new QWidget(parent);
    auto *box = new QLineEdit(holder);
    box->setAlignment(Qt::AlignRight);
    const int h = box->sizeHint().height();
    holder->setFixedSize(kBoxWidth, h);
    box->setGeometry(0, 0, kBoxWidth, h);
    return box;
}

} // namespace

frmColumn::frmColumn(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmColumn"));
    setWindowTitle(QStringLiteral("カラム定義"));
    txtFieldName = named(new QLineEdit(this), "txtFieldName", QStringLiteral("カラム名"));
    txtFieldName->setMaxLength(kColumnNameMaxBytes);
    cboType = named(new QComboBox(this), "cboType", QStringLiteral("データ型"));
    cboType->setEditable(false);
    QWidget *lenHolder = nullptr;
    QWidget *ketaHolder = nullptr;
    txtLen = named(spinBox(this, lenHolder), "txtLen", QStringLiteral("長さ"));
    txtKeta = named(spinBox(this, ketaHolder), "txtKeta", QStringLiteral("桁"));
    lblLen = new QLabel(QStringLiteral("長さ"), this);
    lblLen->setObjectName(QStringLiteral("lblLen"));
    chkNotNull = named(new QCheckBox(QStringLiteral("NULLを許可しない"), this), "chkNotNull",
                       QStringLiteral("NULLを許可しない"));
    txtDefault = named(new QLineEdit(this), "txtDefault", QStringLiteral("DEFAULT"));
    txtDefault->setMaxLength(30);
    chkUnique = named(new QCheckBox(QStringLiteral("ユニーク(一意)に設定"), this), "chkUnique",
                      QStringLiteral("ユニーク(一意)に設定"));
    cmdExe = named(new QPushButton(QStringLiteral("登録(&R)"), this), "cmdExe", QStringLiteral("登録"));
    cmdCancel = named(new QPushButton(QStringLiteral("キャンセル"), this), "cmdCancel", QStringLiteral("キャンセル"));
    cmdExe->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    auto *nameLabel = new QLabel(QStringLiteral("カラム名"), this);
    nameLabel->setBuddy(txtFieldName);
    form->addRow(nameLabel, txtFieldName);
    form->addRow(QStringLiteral("データ型"), cboType);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(lenHolder);
    sizeRow->addWidget(ketaHolder);
    sizeRow->addStretch();
    form->addRow(lblLen, sizeRow);
    form->addRow(new QLabel(QStringLiteral("以下は必要であれば設定して下さい"), this));
    form->addRow(QStringLiteral("NULL"), chkNotNull);
    form->addRow(QStringLiteral("DEFAULT"), txtDefault);
    form->addRow(QStringLiteral("UNIQUE"), chkUnique);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExe);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Only the seven input controls are filtered, so Enter still works normally on the two
    // buttons; auto-fill lets the Window colour show on the check boxes.
    for (QWidget *w :
         std::initializer_list<QWidget *>{txtFieldName, cboType, txtLen, txtKeta, chkNotNull, txtDefault, chkUnique}) {
        w->installEventFilter(this);
        w->setAutoFillBackground(true);
    }
    setTabOrder(txtFieldName, cboType);
    setTabOrder(cboType, txtLen);
    setTabOrder(txtLen, txtKeta);
    setTabOrder(txtKeta, chkNotNull);
    setTabOrder(chkNotNull, txtDefault);
    setTabOrder(txtDefault, chkUnique);
    setTabOrder(chkUnique, cmdExe);
    setTabOrder(cmdExe, cmdCancel);

    clsControl spins;
    // The scale spin runs from 0 to 127 and is made once; only the length spin is rebuilt on each
    // type change.
    m_ketaSpin = spins.F_UpDownCreate(this, txtKeta, 127, 0, 0, false);
    txtKeta->setText(QStringLiteral("0"));
    for (const ColumnTypeInfo &t : ColumnTypeList())
        cboType->addItem(t.name);
    connect(cboType, &QComboBox::currentIndexChanged, this, &frmColumn::onTypeChanged);
    // Adding the first item to the empty combo already made index 0 current before the connect, so
    // no signal fired; this call sets up the first type's spin and enabled state.
    onTypeChanged(0);
    connect(cmdExe, &QPushButton::clicked, this, &frmColumn::onRegister);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Drops the previous length spin and builds one with this type's limits, then puts the lower bound
// in the box; any length typed before is lost.
void frmColumn::replaceLengthSpin(int lower, int upper)
{
    clsControl spins;
    spins.S_UpDownDestroy(m_lenSpin);
    txtLen->setGeometry(0, 0, kBoxWidth, txtLen->height());
    m_lenSpin = spins.F_UpDownCreate(this, txtLen, upper, lower, 0, false);
    txtLen->setText(SpinRange::formatNumber(lower));
}

void frmColumn::onTypeChanged(int index)
{
    // A negative index comes from a combo with no current item, and there is no type to apply.
    if (index < 0)
        return;
    const ColumnTypeInfo &type = ColumnTypeList()[std::size_t(index)];
    // Both boxes start disabled and the label starts as "長さ"; only the type's flags turn them back
    // on, so nothing is carried over from the previous type.
    txtLen->setEnabled(false);
    txtKeta->setEnabled(false);
    lblLen->setText(QStringLiteral("長さ"));
    replaceLengthSpin(type.lower, type.upper);
    txtLen->setEnabled(type.hasLength);
    if (m_lenSpin)
        m_lenSpin->setEnabled(type.hasLength);
    if (type.hasScale) {
        txtKeta->setEnabled(true);
        lblLen->setText(QStringLiteral("精度/桁"));
    }
    if (m_ketaSpin)
        m_ketaSpin->setEnabled(txtKeta->isEnabled());
    txtLen->setAccessibleName(lblLen->text());
}

void frmColumn::load(const QString &text)
{
    m_given = text;
    m_result = text;
    if (text.trimmed().isEmpty())
        return;
    // `load` may run before the dialog is shown, as well as from `F_ShowForm`.
    const ColumnDialogValues v = ColumnDialogStart(text);
    txtFieldName->setText(v.name);
    // If the parsed type is already current, setting the index would emit nothing, so
    // `onTypeChanged` is called directly to rebuild the spin.
    if (cboType->currentIndex() == v.typeIndex)
        onTypeChanged(v.typeIndex);
    else
        cboType->setCurrentIndex(v.typeIndex);
    // Length and scale are set after the type change because that change resets the length box to
    // the lower bound; empty parsed texts keep those defaults.
    if (!v.lengthText.isEmpty())
        txtLen->setText(v.lengthText);
    if (!v.scaleText.isEmpty())
        txtKeta->setText(v.scaleText);
    chkNotNull->setChecked(v.notNull);
    txtDefault->setText(v.defaultText);
    chkUnique->setChecked(v.unique);
    // A type without a length always shows 0 in its disabled box, whatever text was parsed.
    if (!txtLen->isEnabled())
        txtLen->setText(QStringLiteral("0"));
}

QString frmColumn::F_ShowForm(const QString &text)
{
    load(text);
    txtFieldName->setFocus();
    exec();
    return m_result;
}

void frmColumn::onRegister()
{
    // Controls are read as they are; `RegisterColumn` does the checking and builds the result
    // text.
    ColumnDialogValues v;
    v.name = txtFieldName->text();
    v.typeIndex = cboType->currentIndex();
    v.lengthText = txtLen->text();
    v.scaleText = txtKeta->text();
    v.notNull = chkNotNull->isChecked();
    v.defaultText = txtDefault->text();
    v.unique = chkUnique->isChecked();
    const std::optional<QString> text = RegisterColumn(*m_state.services.prompts, v);
    // When it gives no text the dialog stays open with its entries, and `m_result` still holds the
    // given text.
    if (!text)
        return;
    m_result = *text;
    accept();
}

bool frmColumn::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (w && event->type() == QEvent::FocusIn) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, kFocusColour);
        p.setColor(QPalette::Window, kFocusColour);
        p.setColor(QPalette::Button, kFocusColour);
        w->setPalette(p);
    } else if (w && event->type() == QEvent::FocusOut) {
        w->setPalette(QPalette());
        // Line controls are removed from the name and it is upper-cased when the box loses focus,
        // so the value is normalised before "登録" reads it.
        if (w == txtFieldName)
            txtFieldName->setText(RemoveLineControls(txtFieldName->text()).toUpper());
    } else if (w && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves to the next control and Shift+Enter to the previous one; returning true
            // consumes the key so it never reaches the dialog's own handling.
            focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString ShowColumnDialog(AppState &state, QWidget *parent, const QString &text)
{
    // The dialog lives on the stack and is destroyed when the text is returned.
    frmColumn dialog(state, parent);
    return dialog.F_ShowForm(text);
}

} // namespace veld
