#pragma once

#include "platform/db/Query.h"
#include "platform/report/Pipeline.h"

#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace est03::estoque {

// The tag lists of a run read in one pass: one statement over the labels of every row,
// ordered as the main rows and then by the row's full key, walked beside the main query.
// Each main row takes the labels whose key columns equal its own, in the order they come;
// the statement opens with the first row, or in a preview after the first rows (which take
// their own statement, see setDetalhe), and moves on as rows are drawn, so only the current
// row's tags are held. Its columns ETQ_<NAME> are read as NAME.
class PasseioEtiquetas : public report::Pipeline
{
public:
    PasseioEtiquetas();

    db::Query &consulta() { return m_consulta; }
    // The columns, named alike in both statements, that make a row's key.
    void setChaves(const QStringList &chaves) { m_chaves = chaves; }
    // The row's own statement (keyed by the main query's current row when it opens), for
    // the first rows of a preview: its first page then waits for no reading of every
    // label. The walk opens after them and passes over their labels.
    void setDetalhe(db::Query *detalhe) { m_detalhe = detalhe; }
    // Tests: how many rows take their own statement before the walk opens, in every output
    // (std::nullopt: 50 where the first page shows at once, 0 elsewhere).
    static void setLinhasAntesDoPasseio(std::optional<int> linhas);

    // The current main row's tags: the walk opens if it is closed (or again when the main
    // query is read again from its start) and takes the labels of the row's key. Throws std::logic_error when the walk has fallen behind the rows (the
    // two orders disagree): a list would otherwise come out short. `primeiraPaginaLogo`: the
    // output shows its first page while the rest is made (the preview), so its first rows
    // take their own statement; an output made whole before it is seen (a file, the
    // printer, a workbook) walks from the first row, which reads the labels in less time
    // than a statement per row.
    void avanca(db::Query &principal, bool primeiraPaginaLogo = true);
    // Closes the walk and forgets the row.
    void fecha();

    bool active() const override { return m_linhaAberta; }
    void open() override {}
    void first() override { m_atual = 0; }
    void next() override { ++m_atual; }
    bool eof() const override { return !m_linhaAberta || m_atual >= m_linhas.size(); }
    QStringList fieldNames() const override { return m_nomes; }

protected:
    QVariant currentValue(const QString &field) const override;
    bool currentHasField(const QString &field) const override;

private:
    void abre();
    bool mesmaChave(const std::vector<QVariant> &chave);
    int indice(const QString &nome) const;

    void leDetalhe(std::vector<QVariant> chave);
    bool jaServida();

    db::Query m_consulta;
    db::Query *m_detalhe = nullptr;
    std::vector<std::vector<QVariant>> m_servidas;   // keys of the rows the detail served
    QStringList m_chaves;
    QStringList m_nomes;                 // the tag columns, without their prefix
    std::vector<int> m_colunasEtiqueta;  // their positions in the walk
    std::vector<int> m_colunasChave;     // the key columns' positions in the walk
    std::vector<std::vector<QVariant>> m_linhas;   // the current row's tags
    std::vector<QVariant> m_chaveAnterior;
    std::vector<QVariant> m_chaveAtual;
    bool m_temAnterior = false;
    int m_linhaPrincipal = 0;   // the main query's row the tags are of
    bool m_linhaAberta = false;
    size_t m_atual = 0;
};

// Whether two values of one key column are the same key: NULL matches NULL only; numbers,
// dates and texts by value. Texts compare exactly (accents and case count), as the
// database's grouping does.
bool mesmoValorDeChave(const QVariant &a, const QVariant &b);

} // namespace est03::estoque
