#include "reports/estoque_geral/PlanilhaEstoque.h"

#include "reports/estoque_geral/FiltroEstoque.h"
#include "reports/estoque_geral/LayoutEstoque.h"

#include "platform/db/Query.h"
#include "ui/common/ArquivoSeguro.h"
#include "ui/common/WorkbookWriter.h"

#include <QFile>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace est03::estoque {

QString formatoPlanilha(const QString &formatoLayout)
{
    QString f = formatoLayout;
    f.replace(u"#,0"_s, u"#,##0"_s);
    return f;
}

namespace {

void escreveValor(ui::WorkbookWriter &xls, int linha, int coluna, const db::Field &campo, const QString &formato,
                  bool negrito = false)
{
    if (campo.isNull())
        return;
    switch (campo.type()) {
    case db::FieldType::Number:
    case db::FieldType::Integer:
        xls.writeNumber(linha, coluna, campo.asFloat(), formatoPlanilha(formato), negrito);
        break;
    case db::FieldType::Date:
        xls.writeDateTime(linha, coluna, campo.asDateTime(), false);
        break;
    case db::FieldType::DateTime:
        xls.writeDateTime(linha, coluna, campo.asDateTime(), true);
        break;
    default:
        xls.writeText(linha, coluna, campo.asString(), negrito);
        break;
    }
}

QString chaveDoGrupo(db::Query &q, const GrupoLayout &g)
{
    const db::Field *f = q.findField(g.campoQuebra);
    if (g.quebraPeloTexto) {
        for (const ItemGrupo &i : g.itens)
            if (!i.campo.isEmpty())
                if (const db::Field *t = q.findField(i.campo))
                    return t->asString();
    }
    return f && !f->isNull() ? f->asString() : u"\x01"_s;
}

QString textoDoGrupo(db::Query &q, const GrupoLayout &g)
{
    QStringList partes;
    for (const ItemGrupo &i : g.itens) {
        if (i.campo.isEmpty())
            partes << i.texto;
        else if (const db::Field *f = q.findField(i.campo))
            partes << f->asString().trimmed();
    }
    return partes.join(u' ').simplified();
}

// The workbook of one run: the report sheet with its groups, and in the analytic form the
// tag sheet, both written top to bottom as the main rows pass.
class Planilha
{
public:
    Planilha(const QString &arquivo, const LayoutBloco &layout, const FiltroEstoque &filtro)
        : m_xls(arquivo, ui::WorkbookWriter::RowOrder::InOrder), m_filtro(filtro), m_colunas(colunasImpressas(layout))
    {
        for (const GrupoLayout &g : layout.grupos)
            if (!g.semBandas)
                m_grupos.push_back(&g);
        m_somasGrupo.assign(m_grupos.size(), std::vector<double>(m_colunas.size(), 0));
        m_somaGeral.assign(m_colunas.size(), 0);
        m_chaves.resize(m_grupos.size());
        m_textos.resize(m_grupos.size());
        m_xls.addSheet(u"Relatório"_s);
    }

    void cabecalho(const VarianteCabecalho &variante, db::Query &principal);
    void abreFolhaEtiquetas();
    void linha(db::Query &principal);
    void etiquetasDaLinha(db::Query &principal, db::Query &etiquetas, db::Query *enderecadas);
    void fim();

private:
    void fechaGrupo(size_t g);

    ui::WorkbookWriter m_xls;
    const FiltroEstoque &m_filtro;
    const std::vector<ColunaImpressa> m_colunas;
    std::vector<const GrupoLayout *> m_grupos;
    int m_linha = 0;
    // Sums per open group (outer first) and for the whole report.
    std::vector<std::vector<double>> m_somasGrupo;
    std::vector<double> m_somaGeral;
    std::vector<QString> m_chaves, m_textos;
    bool m_primeira = true;
    int m_folhaEtiquetas = -1, m_linhaEtiqueta = 0;
};

// The title, the filter block and the two caption rows.
void Planilha::cabecalho(const VarianteCabecalho &variante, db::Query &principal)
{
    m_xls.writeText(m_linha++, 0, tituloDoRelatorio(m_filtro, variante), true);
    principal.first();
    for (auto [legenda, valor] : blocoDeFiltros(m_filtro, variante)) {
        if (legenda == u"Empresa:" && !principal.eof())
            if (const db::Field *e = principal.findField(u"P_EMPRESA"_s))
                valor = e->asString();
        m_xls.writeText(m_linha, 0, legenda, true);
        m_xls.writeText(m_linha++, 1, valor);
    }
    ++m_linha;
    for (size_t c = 0; c < m_colunas.size(); ++c)
        m_xls.writeText(m_linha, int(c), m_colunas[c].bloco, true);
    ++m_linha;
    for (size_t c = 0; c < m_colunas.size(); ++c)
        m_xls.writeText(m_linha, int(c), m_colunas[c].legenda, true);
    ++m_linha;
    m_xls.setColumnWidth(1, 40);
}

void Planilha::abreFolhaEtiquetas()
{
    m_folhaEtiquetas = m_xls.addSheet(u"Etiquetas"_s);
    const QStringList titulos = {u"Lista"_s, u"Grupo"_s, u"Produto"_s, u"Descrição"_s, u"Etiqueta"_s,
                                 u"ID"_s, u"Produção"_s, u"Peso"_s};
    for (int c = 0; c < titulos.size(); ++c)
        m_xls.writeText(0, c, titulos[c], true);
    m_linhaEtiqueta = 1;
    m_xls.selectSheet(0);
}

void Planilha::fechaGrupo(size_t g)
{
    m_xls.writeText(m_linha, 1, u"Total "_s + m_textos[g], true);
    for (size_t c = 0; c < m_colunas.size(); ++c)
        if (m_colunas[c].soma)
            m_xls.writeNumber(m_linha, int(c), m_somasGrupo[g][c], formatoPlanilha(m_colunas[c].formato), true);
    m_xls.setRowLevel(m_linha, int(g));
    ++m_linha;
    std::fill(m_somasGrupo[g].begin(), m_somasGrupo[g].end(), 0);
}

// One main row: the groups it closes and opens, then the row itself.
void Planilha::linha(db::Query &principal)
{
    // The first group whose key changed closes itself and every group inside it.
    size_t mudou = m_grupos.size();
    for (size_t g = 0; g < m_grupos.size(); ++g) {
        if (m_primeira || chaveDoGrupo(principal, *m_grupos[g]) != m_chaves[g]) {
            mudou = g;
            break;
        }
    }
    if (mudou < m_grupos.size()) {
        if (!m_primeira)
            for (size_t g = m_grupos.size(); g-- > mudou;)
                fechaGrupo(g);
        for (size_t g = mudou; g < m_grupos.size(); ++g) {
            m_chaves[g] = chaveDoGrupo(principal, *m_grupos[g]);
            m_textos[g] = textoDoGrupo(principal, *m_grupos[g]);
            m_xls.writeText(m_linha, 0, m_textos[g], true);
            m_xls.setRowLevel(m_linha, int(g));
            ++m_linha;
        }
    }
    m_primeira = false;
    for (size_t c = 0; c < m_colunas.size(); ++c) {
        const db::Field *f = principal.findField(m_colunas[c].campo);
        if (!f)
            continue;
        escreveValor(m_xls, m_linha, int(c), *f, m_colunas[c].formato);
        if (m_colunas[c].soma) {
            for (auto &s : m_somasGrupo)
                s[c] += f->asFloat();
            m_somaGeral[c] += f->asFloat();
        }
    }
    m_xls.setRowLevel(m_linha, int(m_grupos.size()));
    ++m_linha;
}

// The row's tags on the tag sheet, with the row's keys.
void Planilha::etiquetasDaLinha(db::Query &principal, db::Query &etiquetas, db::Query *enderecadas)
{
    const QString grupo = m_grupos.empty() ? QString() : m_textos.back();
    const QString produto = principal.fieldByName(u"CODIGO_PRODUTO"_s).asString();
    const QString descricao = principal.fieldByName(u"DESCRICAO_PRODUTO"_s).asString();
    m_xls.selectSheet(m_folhaEtiquetas);
    auto le = [&](db::Query &d, const QString &lista) {
        d.close();
        d.open();
        const db::Field *numero = d.findField(u"NUMERO_CAIXA"_s);
        const db::Field *producao = d.findField(u"DATA_PRODUCAO"_s);
        const db::Field &id = d.fieldByName(u"ID"_s);
        const db::Field &peso = d.fieldByName(u"PESO"_s);
        for (; !d.eof(); d.next(), ++m_linhaEtiqueta) {
            m_xls.writeText(m_linhaEtiqueta, 0, lista);
            m_xls.writeText(m_linhaEtiqueta, 1, grupo);
            m_xls.writeText(m_linhaEtiqueta, 2, produto);
            m_xls.writeText(m_linhaEtiqueta, 3, descricao);
            if (numero && !numero->isNull())
                m_xls.writeNumber(m_linhaEtiqueta, 4, numero->asFloat(), u"0"_s);
            m_xls.writeNumber(m_linhaEtiqueta, 5, id.asFloat(), u"0"_s);
            if (producao && !producao->isNull())
                m_xls.writeDateTime(m_linhaEtiqueta, 6, producao->value().toDateTime(), false);
            if (!peso.isNull())
                m_xls.writeNumber(m_linhaEtiqueta, 7, peso.asFloat(), u"#,##0.000"_s);
        }
        d.close();
    };
    const bool agrupa = m_filtro.agruparEnderecadas && enderecadas;
    le(etiquetas, agrupa ? u"Não Endereçadas"_s : u"Etiquetas"_s);
    if (agrupa)
        le(*enderecadas, u"Endereçadas"_s);
    m_xls.selectSheet(0);
}

// The open groups' totals, the grand total, and the file.
void Planilha::fim()
{
    if (!m_primeira)
        for (size_t g = m_grupos.size(); g-- > 0;)
            fechaGrupo(g);
    m_xls.writeText(m_linha, 1, u"Total Geral"_s, true);
    for (size_t c = 0; c < m_colunas.size(); ++c)
        if (m_colunas[c].soma)
            m_xls.writeNumber(m_linha, int(c), m_somaGeral[c], formatoPlanilha(m_colunas[c].formato), true);
    m_xls.save();
}

} // namespace

void gravaPlanilhaEstoque(const QString &caminho, const LayoutBloco &layout, const VarianteCabecalho &variante,
                          const FiltroEstoque &filtro, db::Query &principal, db::Query *etiquetas,
                          db::Query *enderecadas)
{
    ui::gravaArquivo(caminho, [&](const QString &parcial) {
        Planilha planilha(parcial, layout, filtro);
        planilha.cabecalho(variante, principal);
        const bool comEtiquetas = filtro.analitico && etiquetas;
        if (comEtiquetas)
            planilha.abreFolhaEtiquetas();
        for (; !principal.eof(); principal.next()) {
            planilha.linha(principal);
            if (comEtiquetas)
                planilha.etiquetasDaLinha(principal, *etiquetas, enderecadas);
        }
        planilha.fim();
    });
}

} // namespace est03::estoque
