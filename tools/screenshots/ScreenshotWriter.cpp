#include "ScreenshotWriter.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace rendo {

ScreenshotWriter::ScreenshotWriter(QString folder) : m_folder(std::move(folder)) {}

void ScreenshotWriter::Save(const QString& name, QWidget* window)
{
    if (!window->isVisible()) {
        window->show();
    }
    // Let layouts, polish and pending paints settle.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    ++m_count;
    if (m_inspector) {
        m_inspector(name, window);
    }
    if (m_folder.isEmpty()) {
        return;
    }
    const QString file = QDir(m_folder).filePath(QStringLiteral("%1-%2.png").arg(m_count, 2, 10, QChar('0')).arg(name));
    // The offscreen platform draws no window frame: a caption bar above the client area shows
    // the window's title, as the desktop would.
    // At a scale factor the grab holds that many pixels per point: the picture keeps them all.
    const QPixmap client = window->grab();
    const qreal ratio = client.devicePixelRatio();
    const int bar = QFontMetrics(QApplication::font()).height() + 10;
    const int width = window->width();
    QImage image(client.width(), client.height() + qRound(bar * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&image);
    painter.fillRect(0, 0, width, bar, QColor(0x1F, 0x4E, 0x99));
    painter.setPen(Qt::white);
    painter.setFont(QApplication::font());
    painter.drawText(QRect(8, 0, width - 16, bar), Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    painter.drawPixmap(0, bar, client);
    painter.end();
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        ++m_failures;
    }
}

void ScreenshotWriter::SaveModal(const QString& name, const std::function<void()>& open,
                                 const std::function<void(QWidget*)>& close)
{
    bool seen = false;
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        seen = true;
        Save(name, modal);
        if (close) {
            close(modal);
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal->focusWidget() ? modal->focusWidget() : modal, &escape);
            if (modal->isVisible()) {
                modal->close();
            }
        }
    });
    timer->start();
    open();
    if (!seen) {
        std::fprintf(stderr, "no dialog opened for %s\n", qPrintable(name));
        ++m_failures;
        delete timer;
    }
}

} // namespace rendo
