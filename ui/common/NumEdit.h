#pragma once

#include <QLineEdit>

#include <functional>

// A single-line edit for numbers. With the focus it shows the number in plain fixed
// notation and filters the keys typed; without it, it paints the number formatted with
// a fixed number of decimals and, optionally, thousands separators. On leaving, the
// value can be tested against a range; out of range, the focus stays.
//
// The decimal separator is that of the library's default format settings.
class TNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    // Qt::AlignLeft, Qt::AlignRight (default) or Qt::AlignHCenter.
    Qt::Alignment Alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment a);   // also the edited text's alignment
    int Decimals() const { return FDecimals; }
    void setDecimals(int decimals);
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool on);
    // Both 0: no range.
    double MinValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }

    // The number lives in the text.
    double Value() const;
    void setValue(double v);

    // The text painted without the focus.
    QString paintedText() const;

    // Reads a number from a text: digits and the first decimal separator count, anything
    // else is skipped; a leading "-" negates.
    static double TextoParaValor(const QString &text);

    // Called instead of the beep when the value leaves the range.
    std::function<void(TNumEdit &)> OnOutOfRange;
    // The ordinary edit events. OnKeyDown may set the key to 0 to swallow it; OnKeyPress
    // may set the character to a null QChar to drop it.
    std::function<void(TNumEdit &)> OnEnter;
    std::function<void(TNumEdit &)> OnExit;
    std::function<void(TNumEdit &, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(TNumEdit &, QChar &key)> OnKeyPress;

Q_SIGNALS:
    // Every refused key or range failure without OnOutOfRange beeps; tests listen here.
    void beeped();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool ValidaFaixa();
    void KeyPress(QChar &Key);
    void FiltraTecla(QChar &Key);
    void TrocaSinal(QChar &Key);
    void PosicionaDecimais(QChar &Key);
    void LimitaDecimais(QChar &Key);
    void beep();
    QString fixedText(double v) const;
    bool allSelected() const;
    static QChar decimalSeparator();

    bool m_selectOnClick = false;
    Qt::Alignment FAlignment = Qt::AlignRight;
    int FDecimals = 2;
    bool FShowSeparator = true;
    double FMinValue = 0;
    double FMaxValue = 0;
};
