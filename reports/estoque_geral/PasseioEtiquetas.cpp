/*
 * Gives the current main row's tags to the report from one of two sources: a per-row statement for
 * the first rows of a preview, or a single walk read in step with the main rows. Each call to
 * avanca picks the source and refills the held list, which the report then reads by field name.
 * The first rows only record their keys; when the walk opens, those keys tell it which labels to
 * pass over. The main query must be on the wanted row before avanca is called, and fecha returns
 * the object to its initial state between runs.
 */
#include "reports/estoque_geral/PasseioEtiquetas.h"

#include "platform/report/Format.h"

#include <QDateTime>

#include <algorithm>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

namespace {

const QString kPrefixo = u"ETQ_"_s;

// Shared by every instance in the process; when empty, avanca chooses the count itself.
std::optional<int> g_linhasAntesDoPasseio;

} // namespace

bool mesmoValorDeChave(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // A number never equals a text: 5 and "5" are different keys.
    if (report::isNumericType(a) || report::isNumericType(b))
        return report::isNumericType(a) && report::isNumericType(b) && a.toDouble() == b.toDouble();
    const bool dataA = a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate;
    const bool dataB = b.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDate;
    // A plain date is compared as the start of its day, so it can equal a date-time.
    if (dataA || dataB)
        return dataA && dataB && a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

PasseioEtiquetas::PasseioEtiquetas() = default;

void PasseioEtiquetas::setLinhasAntesDoPasseio(std::optional<int> linhas)
{
    g_linhasAntesDoPasseio = linhas ? std::optional<int>(qMax(0, *linhas)) : std::nullopt;
}

void PasseioEtiquetas::leDetalhe(std::vector<QVariant> chave)
{
    // The query's beforeOpen handler binds the key of the main row, so the statement has to be
    // reopened for each row. Rows are appended to m_linhas, which avanca has just cleared.
    m_detalhe->close();
    m_detalhe->open();
    m_nomes = m_detalhe->fieldNames();
    const int n = int(m_nomes.size());
    for (; !m_detalhe->eof(); m_detalhe->next()) {
        std::vector<QVariant> linha;
        linha.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            linha.push_back(m_detalhe->field(i).value());
        m_linhas.push_back(std::move(linha));
    }
    m_detalhe->close();
    m_servidas.push_back(std::move(chave));
}

bool PasseioEtiquetas::jaServida()
{
    for (const auto &chave : m_servidas)
        if (mesmaChave(chave))
            return true;
    return false;
}

int PasseioEtiquetas::indice(const QString &nome) const
{
    for (qsizetype i = 0; i < m_nomes.size(); ++i)
        if (m_nomes[i].compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void PasseioEtiquetas::abre()
{
    m_consulta.open();
    m_nomes.clear();
    m_colunasEtiqueta.clear();
    m_colunasChave.clear();
    const QStringList colunas = m_consulta.fieldNames();
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        if (colunas[i].startsWith(kPrefixo, Qt::CaseInsensitive)) {
            m_nomes << colunas[i].mid(kPrefixo.size());
            m_colunasEtiqueta.push_back(int(i));
        }
    }
    for (const QString &c : std::as_const(m_chaves)) {
        // Searched from the end: if a name occurs twice, the last column is the key.
        qsizetype i = colunas.size() - 1;
        while (i >= 0 && colunas[i].compare(c, Qt::CaseInsensitive) != 0)
            --i;
        if (i < 0)
            throw std::logic_error("tag walk without key column " + c.toStdString());
        m_colunasChave.push_back(int(i));
    }
    m_temAnterior = false;
}

// Values are paired by position, so chave must follow the order of m_chaves, and the walk must be
// open on a label.
bool PasseioEtiquetas::mesmaChave(const std::vector<QVariant> &chave)
{
    for (size_t k = 0; k < chave.size(); ++k)
        if (!mesmoValorDeChave(m_consulta.field(m_colunasChave[k]).value(), chave[k]))
            return false;
    return true;
}

void PasseioEtiquetas::avanca(db::Query &principal, bool primeiraPaginaLogo)
{
    const int linha = principal.recNo();
    std::vector<QVariant> chave;
    chave.reserve(size_t(m_chaves.size()));
    for (const QString &c : std::as_const(m_chaves))
        chave.push_back(principal.fieldByName(c).value());
    // The same row again (a band made twice): its tags are held already.
    if (m_linhaAberta && linha == m_linhaPrincipal && m_chaveAtual.size() == chave.size()
        && std::equal(chave.cbegin(), chave.cend(), m_chaveAtual.cbegin(), mesmoValorDeChave))
        return;
    // The rows read again from the first (a second output of the run): the walk too.
    if (linha <= m_linhaPrincipal) {
        // Closing the walk makes the code below choose the source afresh, as on a first run.
        m_consulta.close();
        m_servidas.clear();
        m_temAnterior = false;
    }
    m_linhaPrincipal = linha;
    m_chaveAtual = chave;

    m_linhas.clear();
    m_atual = 0;
    m_linhaAberta = true;
    // With 50, rows 1 to 50 use their own statement and row 51 opens the walk; with 0, row 1 opens
    // it. Once open, the walk serves the rows that follow.
    const int antes = g_linhasAntesDoPasseio.value_or(primeiraPaginaLogo ? 50 : 0);
    if (!m_consulta.active() && m_detalhe && linha <= antes) {
        leDetalhe(std::move(chave));
        m_temAnterior = false;
        return;
    }
    if (!m_consulta.active()) {
        abre();
        // The labels of the rows that had their own statement come first: passed over.
        while (!m_servidas.empty() && !m_consulta.eof() && jaServida())
            m_consulta.next();
        m_servidas.clear();
    }
    // A label of the row before still ahead: the walk and the rows are not in one order.
    if (m_temAnterior && !m_consulta.eof() && mesmaChave(m_chaveAnterior)
        && !mesmaChave(chave))
        throw std::logic_error("the tag walk fell behind the report's rows");
    // Stops on the first label of another key and leaves it for a later row. With rows A, B, C and
    // labels A, A, C, row A takes two, B none and C one.
    for (; !m_consulta.eof() && mesmaChave(chave); m_consulta.next()) {
        std::vector<QVariant> linha;
        linha.reserve(m_colunasEtiqueta.size());
        for (int i : m_colunasEtiqueta)
            linha.push_back(m_consulta.field(i).value());
        m_linhas.push_back(std::move(linha));
    }
    m_chaveAnterior = std::move(chave);
    m_temAnterior = true;
}

void PasseioEtiquetas::fecha()
{
    m_consulta.close();
    if (m_detalhe)
        m_detalhe->close();
    m_servidas.clear();
    m_chaveAtual.clear();
    m_linhas.clear();
    m_linhas.shrink_to_fit();
    m_linhaAberta = false;
    m_temAnterior = false;
    m_atual = 0;
    // Back to 0, so that the next run's first row is not taken for a second reading.
    m_linhaPrincipal = 0;
}

QVariant PasseioEtiquetas::currentValue(const QString &field) const
{
    // Also covers a closed or empty list, which keeps the index below in range.
    if (eof())
        return QVariant();
    const int i = indice(field);
    return i < 0 ? QVariant() : m_linhas[m_atual][size_t(i)];
}

bool PasseioEtiquetas::currentHasField(const QString &field) const
{
    return indice(field) >= 0;
}

} // namespace est03::estoque
