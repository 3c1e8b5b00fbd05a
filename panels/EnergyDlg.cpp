#include "panels/EnergyDlg.h"

#include <qdrawutil.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "panels/DialogControls.h"
#include "panels/DialogFont.h"
#include "panels/FieldPresenter.h"
#include "panels/InformationTexts.h"
#include "panels/ToolCaptionStrip.h"
#include "panels/ValueField.h"
#include "playback/PlaybackState.h"
#include "playback/SimFrame.h"

namespace {
// A thin border round the window, then the caption, then a sunken edge round the client area.
constexpr int kBorder = 1;
constexpr int kClientEdge = 2;

QString ControlName(int id) {
    return QString::number(id);
}
}  // namespace

CEnergyDlg::CEnergyDlg() : QWidget(nullptr) {}

CEnergyDlg::~CEnergyDlg() = default;

bool CEnergyDlg::Create(int nIDTemplate, QWidget* pParentWnd) {
    if (m_hasWindow || pParentWnd == nullptr) return false;
    setParent(pParentWnd);
    if (nIDTemplate != IDD) return false;

    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(DialogFont());
    m_units = BaseUnitsOf(font());
    BuildFromTemplate();
    winId();  // the native window exists from creation on, hidden until shown
    // When the window system asks for the window again, the toolkit shows what it painted last,
    // which may be older than what the fields put on screen themselves.
    windowHandle()->installEventFilter(this);
    m_presenter = std::make_unique<FieldPresenter>(this);
    m_hasWindow = true;
    OnInitDialog();
    return true;
}

void CEnergyDlg::BuildFromTemplate() {
    const int captionHeight = ToolCaptionStrip::HeightFor(font());
    const PixelRect client =
        MapDialogRect({0, 0, kInformationWidthDlu, kInformationHeightDlu}, m_units);
    const int inset = kBorder + kClientEdge;
    setGeometry(0, 0, client.w + 2 * inset, client.h + captionHeight + 2 * inset);

    m_caption = new ToolCaptionStrip(QString::fromUtf8(kInformationCaption), this);
    m_caption->setGeometry(kBorder, kBorder, width() - 2 * kBorder, captionHeight);

    m_client = new QWidget(this);
    m_client->setGeometry(inset, captionHeight + inset, client.w, client.h);

    // Labels first, so the fields lie above a label that had to grow past its rectangle.
    for (const LabelSpec& label : InformationLabels()) AddStaticLabel(m_client, label, m_units);
    for (const DlgRect& separator : InformationSeparators()) {
        AddBlackFrame(m_client, separator, m_units);
    }
    for (const FieldSpec& spec : InformationFields()) {
        auto* field = new ValueField(spec.kind, m_client);
        field->setObjectName(ControlName(spec.id));
        field->setGeometry(ToQRect(MapDialogRect(spec.rect, m_units)));
    }
    for (const ButtonSpec& spec : InformationButtons()) {
        auto* button = new QPushButton(QString::fromUtf8(spec.text), m_client);
        button->setObjectName(ControlName(spec.id));
        button->setGeometry(ToQRect(MapDialogRect(spec.rect, m_units)));
    }
    connect(Button(idc::kStopButton), &QPushButton::clicked, this, &CEnergyDlg::OnBnClickedStop);
    connect(Button(idc::kCloseButton), &QPushButton::clicked, this, &CEnergyDlg::OnBnClickedClose);
}

void CEnergyDlg::DoDataExchange() {
    if (!m_client) return;
    const auto order = InformationExchangeOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        m_fields[i] =
            m_client->findChild<ValueField*>(ControlName(order[i]), Qt::FindDirectChildrenOnly);
    }
}

bool CEnergyDlg::OnInitDialog() {
    DoDataExchange();
    // Weight, style and pitch at their defaults; the labels and buttons keep the dialog font.
    m_font = ValueFont(20);
    for (int id : InformationFontOrder()) {
        if (ValueField* field = Field(id)) field->setFont(m_font);
    }
    m_lettering = std::make_unique<FieldLettering>(m_font);
    for (ValueField* field : m_fields) {
        if (field) field->SetLettering(m_lettering.get());
    }
    for (int i = 0; i < kRefreshWriteCount; ++i)
        m_refreshTargets[static_cast<std::size_t>(i)] = Field(RefreshWriteFieldId(i));
    m_bOpen = 1;
    return true;
}

bool CEnergyDlg::DestroyWindow() {
    m_bOpen = 0;
    if (!m_hasWindow) return false;
    m_hasWindow = false;
    hide();
    m_presenter.reset();
    m_fields.fill(nullptr);
    m_refreshTargets.fill(nullptr);
    if (m_releaseOnClose) {
        deleteLater();
        return true;
    }
    // The Close button may be the sender of the click being handled: its window goes once that
    // returns. The panel object itself stays, since the view may still look at m_bOpen.
    m_caption->deleteLater();
    m_client->deleteLater();
    m_caption = nullptr;
    m_client = nullptr;
    return true;
}

void CEnergyDlg::RefreshFields(bool playing) {
    // The longest text a float can give, -3.4e38 with three decimals, has 44 characters.
    char buffer[64];
    const ValueField::WritePolicy policy = {ValueField::OwnLayoutAllowedOn(*this),
                                            playing && ValueField::EditorMayLag()};
    for (int i = 0; i < kRefreshWriteCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        ValueField* field = m_refreshTargets[slot];
        if (field == nullptr) continue;
        const int index = RefreshWriteValueIndex(i);
        const float value = index >= 0 ? g_simFrame.value[index] : 0.0f;
        // A field still showing the text it drew for the same value (bit for bit) would show the
        // same text again: nobody has typed into it, or it would have handed over to its editor.
        if (field->DrawsOwnText() && std::memcmp(&value, &m_shownValues[slot], sizeof value) == 0)
            continue;
        const int length = FormatRefreshWrite(g_simFrame, i, buffer, sizeof buffer);
        const std::string_view fresh(buffer, std::min<std::size_t>(length, sizeof buffer - 1));
        // A field that already shows this text would look the same after writing it; only a
        // changed text (a new value, or what a user typed) is written, which keeps frames cheap.
        switch (field->WriteText(fresh, policy)) {
            case ValueField::Write::kUnchanged:
                break;
            case ValueField::Write::kDrawnByField:
                m_fieldsChanged = true;
                break;
            case ValueField::Write::kWrittenToEditor:
                m_fieldsChanged = true;
                m_editorsWritten = true;
                break;
        }
        m_shownValues[slot] = value;
    }
}

void CEnergyDlg::PaintChangedFields() {
    if (!m_fieldsChanged || !m_hasWindow) return;
    m_fieldsChanged = false;
    bool waitForToolkit = std::exchange(m_editorsWritten, false);
    for (ValueField* field : m_refreshTargets) {
        if (field == nullptr || !field->NeedsPresenting()) continue;
        if (!m_presenter->Present(*field)) {
            field->update();
            waitForToolkit = true;
        }
    }
    // What was put goes to the display with the next request that must reach it at once, the
    // frame's buffer swap, or at the latest on the event loop's next pass.
    // Fields the toolkit paints wait as one update request of the top-level window; handling it
    // now paints and presents exactly what the event loop would have painted a moment later.
    if (waitForToolkit) QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

void CEnergyDlg::SyncFieldEditors() {
    for (ValueField* field : m_fields) {
        if (field) field->SyncEditor();
    }
}

void CEnergyDlg::OnBnClickedClose() {
    DestroyWindow();
}

void CEnergyDlg::OnBnClickedStop() {
    g_playback.stopRequested = 1;
}

void CEnergyDlg::ShowWithoutActivating() {
    if (!m_hasWindow) return;
    show();
    raise();
}

void CEnergyDlg::ReleaseWhenClosed() {
    // No longer refreshed: its editors hold what it shows from now on.
    SyncFieldEditors();
    if (m_hasWindow) {
        m_releaseOnClose = true;
    } else {
        deleteLater();
    }
}

ValueField* CEnergyDlg::Field(int id) const {
    const auto order = InformationExchangeOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] != id) continue;
        if (m_fields[i]) m_fields[i]->SyncEditor();
        return m_fields[i];
    }
    return nullptr;
}

QPushButton* CEnergyDlg::Button(int id) const {
    if (!m_client) return nullptr;
    return m_client->findChild<QPushButton*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

bool CEnergyDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        for (ValueField* field : m_fields) {
            if (field) field->RepaintIfPresented();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CEnergyDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_client) return;
    const QRect edge =
        m_client->geometry().adjusted(-kClientEdge, -kClientEdge, kClientEdge, kClientEdge);
    qDrawShadePanel(&painter, edge, palette(), true, kClientEdge);
}
