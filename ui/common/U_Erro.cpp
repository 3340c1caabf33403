/*
 * Shows an error in a frameless modal window and can copy its technical details to the clipboard.
 * Errors enter through Translate, which chooses by their text: mostraMensagem looks up the wording
 * in the database and runs this window, while processaInconsistencias records accounting
 * inconsistencies, lists them in another window and clears them. Memo1 holds the displayed text
 * and sMensagemTecnica the one received; informacoesTecnicas joins the two.
 */
#include "U_Erro.h"

#include "EventGuard.h"
#include "Icons.h"
#include "SpeedButton.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Query.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShowEvent>

#include <memory>

using namespace est03::ui;
using est03::db::Query;

QPointer<TF_Erro> F_Erro;

namespace {

const QColor kNavy(0, 0, 128);

QPixmap backgroundPicture(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans the full width but only the left 140 pixels are filled, so at a width of
    // 479 the band stops about 29% of the way to the lighter blue.
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(70, 110, 190));
    p.fillRect(QRect(0, 0, 140, size.height()), band);
    p.setPen(QPen(kNavy, 2));
    // A pen 2 wide reaches one pixel to each side of its path, so the frame is inset by 1 to stay
    // inside the picture.
    p.drawRect(QRect(QPoint(1, 1), size - QSize(2, 2)));
    return pm;
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Created first, so the later siblings are stacked above the background.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundPicture(QSize(479, 208)));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(icons::error().pixmap(48, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Text, kNavy);
    mp.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(mp);
    // Replaces the editor's own context menu with PopupMenu1, opened by the connection below.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new SpeedButton(QStringLiteral("&OK"), QString(), QIcon(), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    // The SpeedButton constructor fixed the size at 65 x 26, which limits setGeometry(); this call
    // gives the button its real size.
    SpeedButton1->setFixedSize(100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::accept);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // The dialog itself also holds the action, so Return and Enter close the window while the menu
    // is not open.
    addAction(Fechar1);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { guarded([this] { Copiarinformaestcnicas1Click(); }); });
    connect(Fechar1, &QAction::triggered, this, &QDialog::accept);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(pos)); });

    setTabOrder(Memo1, SpeedButton1);
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Memo1->setFocus();   // first in tab order
}

QString TF_Erro::mensagemExibida() const
{
    return Memo1->toPlainText();
}

void TF_Erro::Translate(QObject *Sender, std::exception_ptr E)
{
    Translate(Sender, exceptionMessage(E));
}

void TF_Erro::Translate(QObject *, const QString &mensagem)
{
    // The match is case-sensitive and may lie anywhere in the text. On this path the window is not
    // run and sMensagemTecnica keeps its previous value.
    if (mensagem.contains(QStringLiteral("CTB_ONLINE")))
        processaInconsistencias();
    else
        mostraMensagem(mensagem);
}

void TF_Erro::mostraMensagem(const QString &mensagem)
{
    // Stored before the lookup, so the original text is kept whatever the database returns.
    sMensagemTecnica = mensagem;
    QString exibida;
    try {
        // Declared inside the try so that a failure to create the query also falls back to the
        // original text, and so that it is gone before exec() waits for the user.
        Query q;
        q.addSql(QStringLiteral("select kelda.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.paramByName(QStringLiteral("1")).setText(mensagem);
        q.open();
        if (!q.eof())
            exibida = q.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (...) {
        // The error still reaches the user, untranslated.
        qWarning().noquote() << "error message not translated:" << exceptionMessage(std::current_exception());
    }
    // Covers a failed lookup, an empty result and a blank translation alike.
    if (exibida.trimmed().isEmpty())
        exibida = mensagem;
    exibida.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(exibida);
    exec();
}

// Works in a fixed order: record, show, clear. If recording throws, neither of the other steps
// runs; if showing throws, the rows are still cleared before the error goes on.
void TF_Erro::processaInconsistencias()
{
    {
        Query q;
        q.addSql(QStringLiteral("BEGIN") + QStringLiteral("  KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
                 + QStringLiteral("END;"));
        q.execSql();
    }

    std::exception_ptr failure;
    try {
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> janela(new TF_ProcessarContabilizacaoInconsistencia());
        F_ProcessarContabilizacaoInconsistencia = janela.get();
        // Closed and reopened so that the list is read after the rows were recorded above, even if
        // the query was already open.
        janela->Q_Inconsistencia->close();
        janela->Q_Inconsistencia->open();
        if (janela->Q_Inconsistencia->recordCount() > 0)
            janela->exec();
    } catch (...) {
        // Held back for now, because letting it pass here would skip the clearing below. The
        // window has already been destroyed at this point.
        failure = std::current_exception();
    }

    {
        Query q;
        q.addSql(QStringLiteral("BEGIN") + QStringLiteral("  KELDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
                 + QStringLiteral("  DELETE KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;"));
        // An error raised here leaves at once, and one held in failure is then not rethrown.
        q.execSql();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QString TF_Erro::informacoesTecnicas() const
{
    const QString crlf = QStringLiteral("\r\n");
    auto lines = [&crlf](QString text) {
        // Line ends are first reduced to a bare line feed, so that an existing pair does not gain
        // a second carriage return: "a\r\nb\nc" becomes "a\r\nb\r\nc".
        text.replace(crlf, QStringLiteral("\n"));
        return text.replace(u'\n', crlf);
    };
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + lines(Memo1->toPlainText()) + crlf + crlf
        + QStringLiteral("****** Mensagem Técnica ******") + crlf + lines(sMensagemTecnica) + crlf;
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QGuiApplication::clipboard()->setText(informacoesTecnicas());
}
