// Printing, print preview and the current picture they print. Printing draws the picture
// again offscreen from the current record and camera: it runs no frame and reads no record.
#include <GL/gl.h>

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/GLBinding.h"
#include "platform/GLSurfaceWindow.h"
#include "playback/SimFrame.h"
#include "res/CommandIds.h"
#include "view/CheckedSaveFile.h"
#include "view/FrameRenderer.h"
#include "view/OffscreenTarget.h"
#include "view/PinzetView.h"
#include "view/PrintJob.h"
#include "view/PrintLayout.h"
#include "view/PrintToFile.h"
#include "view/ViewHost.h"

namespace {
// Large enough for a sharp page, small enough for any offscreen buffer.
constexpr int kMaxPictureSide = 2048;

// The view's proportions as it shows them now.
QSize ViewPixelSize(CPinzetView* view) {
    const QSize size = view->Surface()->DeviceSize();
    if (size.width() > 0 && size.height() > 0) return size;
    return {static_cast<int>(1000 * view->m_dAspect), 1000};
}

// Draws the current picture fitted into the page; false when it could not be drawn.
bool DrawFittedPicture(CPinzetView* view, QPainter& painter, CPrintInfo& info) {
    const QSize viewSize = ViewPixelSize(view);
    const PrintRect fit = FitPictureToPage(viewSize.width(), viewSize.height(),
                                           info.m_rectDraw.width(), info.m_rectDraw.height());
    const PrintRect render = PictureRenderSize(fit, kMaxPictureSide);
    QImage picture = view->CurrentPicture(render.width, render.height);
    if (picture.isNull()) return false;
    if (info.m_pPD && info.m_pPD->colorMode() == QPrinter::GrayScale)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    DrawPictureOnPage(painter, info.m_rectDraw, picture);
    return true;
}

// The view's one page, between the framework's begin and end of printing.
bool PrintPage(CPinzetView* view, QPainter& painter, CPrintInfo& info) {
    view->OnBeginPrinting(&painter, &info);
    const bool printed = DrawFittedPicture(view, painter, info);
    view->OnEndPrinting(&painter, &info);
    return printed;
}

// The page drawn into a PDF in memory, then written to path through a checked path; what goes
// wrong is said, and no partial file is left.
void PrintToFile(CPinzetView* view, CPrintInfo& info, const QString& path) {
    QWidget* parent = view->window();
    QString problem = PrintTargetProblem(path);
    CheckedSaveFile file(path);
    if (problem.isEmpty()) problem = file.Open();
    if (!problem.isEmpty()) {
        ReportPrintFailure(parent, PrintTargetRefusal(path, problem));
        return;
    }
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    bool printed = false;
    {
        QPdfWriter writer(&pdf);
        SetUpPdfWriter(writer, *info.m_pPD);
        QPainter painter;
        if (!painter.begin(&writer)) {
            ReportPrintFailure(parent);
            return;
        }
        info.m_rectDraw = PrintableArea(writer.pageLayout(), writer.resolution());
        printed = PrintPage(view, painter, info);
        painter.end();
    }
    if (!printed) {
        ReportPrintFailure(parent);
        return;
    }
    const QString why = file.Commit(pdf.data());
    if (!why.isEmpty())
        ReportPrintFailure(parent,
                           QStringLiteral("Cannot write \"%1\": %2. The page was not saved, and "
                                          "no partial file was left.")
                               .arg(path, why),
                           QStringLiteral("印刷できませんでした。"));
}

// The framework's print loop for the view's one page.
void PrintDocument(CPinzetView* view, bool direct) {
    ViewHost* host = view->Host();
    if (host == nullptr) return;
    CPrintInfo info;
    info.m_pPD = host->Printer();
    info.m_bDirect = direct;
    if (!view->OnPreparePrinting(&info)) return;
    info.m_pPD->setDocName(host->DocumentTitle());
    if (const QString file = PrintOutputFile(info.m_pPD); !file.isEmpty()) {
        PrintToFile(view, info, file);
        return;
    }
    QPainter painter;
    if (!painter.begin(info.m_pPD)) {
        ReportPrintFailure(view->window());
        return;
    }
    info.m_rectDraw = PrintableArea(info.m_pPD);
    const bool printed = PrintPage(view, painter, info);
    painter.end();
    if (!printed) ReportPrintFailure(view->window());
}
}  // namespace

QImage CPinzetView::CurrentPicture(int width, int height) {
    if (width <= 0 || height <= 0 || m_destroyed || m_hRC == nullptr) return {};
    if (!MakeCurrent(m_hRC, m_surface)) return {};
    QImage picture;
    {
        // The view's own context keeps its lights, materials and clear colour; only the
        // viewport and the matrices change, and are put back before the context is released.
        OffscreenTarget target(m_hRC->functions(), width, height);
        if (target.IsValid()) {
            GLint viewport[4];
            GLint matrixMode = GL_MODELVIEW;
            glGetIntegerv(GL_VIEWPORT, viewport);
            glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            DrawCurrentPicture(width, height);
            picture = target.Read();
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(static_cast<GLenum>(matrixMode));
            glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
    }
    ReleaseCurrent();
    return picture;
}

bool CPinzetView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(this, pInfo);
}

void CPinzetView::OnBeginPrinting(QPainter*, CPrintInfo*) {}

void CPinzetView::OnEndPrinting(QPainter*, CPrintInfo*) {}

void CPinzetView::OnFilePrint() {
    PrintDocument(this, false);
}

void CPinzetView::OnFilePrintDirect() {
    PrintDocument(this, true);
}

void CPinzetView::OnFilePrintPreview() {
    if (m_pHost == nullptr) return;
    CPrintInfo info;
    info.m_pPD = m_pHost->Printer();
    info.m_bPreview = true;
    if (!OnPreparePrinting(&info)) return;
    info.m_pPD->setDocName(m_pHost->DocumentTitle());
    QPrintPreviewDialog preview(info.m_pPD, window());
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
    // Called for the preview's pages and again when the user prints from it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &info](QPrinter* p) {
        QPainter painter(p);
        CPrintInfo page = info;
        page.m_pPD = p;
        page.m_rectDraw = PrintableArea(p);
        PrintPage(this, painter, page);
    });
    // The preview's own Print button would show a print dialog that opens its output file
    // unchecked and print straight into it; instead the preview closes and the print goes the
    // way of File > Print, with its checked dialog and its checked file.
    bool print = false;
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text() != printText) continue;
        QObject::disconnect(action, nullptr, &preview, nullptr);
        connect(action, &QAction::triggered, &preview, [&preview, &print] {
            print = true;
            preview.accept();
        });
    }
    preview.exec();
    if (print) PrintDocument(this, false);
}

std::span<const CommandEntry<CPinzetView>> CPinzetView::PrintCommands() {
    static const CommandEntry<CPinzetView> map[] = {
        {cmd::kFilePrint, &CPinzetView::OnFilePrint, nullptr},
        {cmd::kFilePrintDirect, &CPinzetView::OnFilePrintDirect, nullptr},
        {cmd::kFilePrintPreview, &CPinzetView::OnFilePrintPreview, nullptr},
    };
    return map;
}
