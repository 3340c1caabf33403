/*
 * Builds an SQL statement by expanding named text sections recursively from a root name. montaSql
 * splits the break's template with secoesSql and hands the resulting map to a Montador, which
 * tries that map before the family's. The family map is parsed once and kept, while the break's is
 * parsed again on each call.
 */
#include "reports/estoque_geral/MontagemSql.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace est03::estoque {

namespace {

QString leRecurso(const QString &nome)
{
    QFile f(QStringLiteral(":/estoque_geral/sql/%1.sql").arg(nome));
    if (!f.open(QIODevice::ReadOnly))
        throw std::logic_error("missing SQL template " + nome.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Parsed on the first call and then kept. If reading throws, the static stays uninitialised and
// the next call tries again.
const QHash<QString, QString> &familia()
{
    static const QHash<QString, QString> secoes = secoesSql(leRecurso(QStringLiteral("familia")));
    return secoes;
}

class Montador
{
public:
    // Only references are kept, so both maps must outlive the object.
    Montador(const QHash<QString, QString> &quebra, const QHash<QString, QString> &apelidos)
        : m_quebra(quebra), m_apelidos(apelidos) {}

    QString expande(const QString &nome, int profundidade = 0)
    {
        // The root is depth 0, so 16 nested levels pass and the 17th throws. A cycle ends here
        // instead of exhausting the stack.
        if (profundidade > 16)
            throw std::logic_error("SQL template sections nest too deep at " + nome.toStdString());
        // A single alias step, applied to the root name too; the target is not looked up as an
        // alias again.
        const QString alvo = m_apelidos.value(nome, nome);
        auto it = m_quebra.constFind(alvo);
        if (it == m_quebra.constEnd()) {
            it = familia().constFind(alvo);
            if (it == familia().constEnd())
                throw std::logic_error("unknown SQL template section " + alvo.toStdString());
        }
        QStringList saida;
        static const QRegularExpression marcador(QStringLiteral("\\{\\{([a-z_0-9]+)\\}\\}"));
        for (const QString &linha : it.value().split(u'\n')) {
            const QString limpa = linha.trimmed();
            if (limpa.startsWith(u"{{") && limpa.endsWith(u"}}") && limpa.count(u"{{") == 1) {
                const QString dentro = expande(limpa.mid(2, limpa.size() - 4), profundidade + 1);
                if (!dentro.isEmpty())
                    saida << dentro;
                continue;
            }
            QString nova;
            qsizetype desde = 0;
            for (auto m = marcador.globalMatch(linha); m.hasNext();) {
                const auto r = m.next();
                nova += linha.mid(desde, r.capturedStart() - desde);
                // Trimming touches only the outer ends, so a section of several lines keeps its
                // inner line breaks here.
                nova += expande(r.captured(1), profundidade + 1).trimmed();
                desde = r.capturedEnd();
            }
            nova += linha.mid(desde);
            saida << nova;
        }
        return saida.join(u'\n');
    }

private:
    const QHash<QString, QString> &m_quebra;
    const QHash<QString, QString> &m_apelidos;
};

} // namespace

QHash<QString, QString> secoesSql(const QString &texto)
{
    QHash<QString, QString> secoes;
    QString atual;
    QStringList linhas;
    auto fecha = [&] {
        if (atual.isEmpty())
            return;
        // A section holding only blank lines becomes an empty string, which is what lets expande
        // drop a lone marker's line.
        while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
            linhas.removeLast();
        // A repeated name replaces the earlier section.
        secoes.insert(atual, linhas.join(u'\n'));
        linhas.clear();
    };
    for (const QString &linha : texto.split(u'\n')) {
        if (linha.startsWith(u"-- @@ ")) {
            fecha();
            // The header mark is six characters long, so "-- @@ itens" gives "itens".
            atual = linha.mid(6).trimmed();
            continue;
        }
        // Text before the first header belongs to no section and is dropped.
        if (!atual.isEmpty())
            linhas << linha;
    }
    fecha();
    return secoes;
}

QString montaSql(const QString &arquivoQuebra, const QString &raiz, const QHash<QString, QString> &apelidos)
{
    const QHash<QString, QString> quebra = secoesSql(leRecurso(arquivoQuebra));
    Montador m(quebra, apelidos);
    return m.expande(raiz);
}

} // namespace est03::estoque
