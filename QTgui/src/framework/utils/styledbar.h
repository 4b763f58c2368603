// Utils::StyledBar: an empty widget painted as a one-row panel tool bar; FixedSizeClickLabel: a label
// sized by a fixed maximum text that reports left clicks. Not containers of their own: plain widgets.
#pragma once

#include <QLabel>
#include <QWidget>

namespace Utils {

class StyledBar : public QWidget
{
    Q_OBJECT

public:
    explicit StyledBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class FixedSizeClickLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString maxText READ maxText WRITE setMaxText DESIGNABLE true)

public:
    explicit FixedSizeClickLabel(QWidget* parent = nullptr);

    void setText(const QString& text, const QString& maxText);
    using QLabel::setText;
    QString maxText() const { return m_maxText; }
    void setMaxText(const QString& maxText) { m_maxText = maxText; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_maxText;
    bool m_pressed = false;
};

} // namespace Utils
