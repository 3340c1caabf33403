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

} // namespace

void gravaPlanilhaEstoque(const QString &caminho, const LayoutBloco &layout, const VarianteCabecalho &variante,
                          const FiltroEstoque &filtro, db::Query &principal, db::Query *etiquetas,
                          db::Query *enderecadas)
{
    ui::gravaArquivo(caminho, [&](const QString &parcial) {
        ui::WorkbookWriter xls(parcial, ui::WorkbookWriter::RowOrder::InOrder);
        xls.addSheet(u"Relatório"_s);
        const std::vector<ColunaImpressa> colunas = colunasImpressas(layout);
        std::vector<const GrupoLayout *> grupos;
        for (const GrupoLayout &g : layout.grupos)
            if (!g.semBandas)
                grupos.push_back(&g);

        int linha = 0;
        xls.writeText(linha++, 0, tituloDoRelatorio(filtro, variante), true);
        principal.first();
        for (auto [legenda, valor] : blocoDeFiltros(filtro, variante)) {
            if (legenda == u"Empresa:" && !principal.eof())
                if (const db::Field *e = principal.findField(u"P_EMPRESA"_s))
                    valor = e->asString();
            xls.writeText(linha, 0, legenda, true);
            xls.writeText(linha++, 1, valor);
        }
        ++linha;
        for (size_t c = 0; c < colunas.size(); ++c)
            xls.writeText(linha, int(c), colunas[c].bloco, true);
        ++linha;
        for (size_t c = 0; c < colunas.size(); ++c)
            xls.writeText(linha, int(c), colunas[c].legenda, true);
        ++linha;
        xls.setColumnWidth(1, 40);

        // Sums per open group (outer first) and for the whole report.
        std::vector<std::vector<double>> somasGrupo(grupos.size(), std::vector<double>(colunas.size(), 0));
        std::vector<double> somaGeral(colunas.size(), 0);
        std::vector<QString> chaves(grupos.size());
        std::vector<QString> textos(grupos.size());
        bool primeira = true;
        auto fechaGrupo = [&](size_t g) {
            xls.writeText(linha, 1, u"Total "_s + textos[g], true);
            for (size_t c = 0; c < colunas.size(); ++c)
                if (colunas[c].soma)
                    xls.writeNumber(linha, int(c), somasGrupo[g][c], formatoPlanilha(colunas[c].formato), true);
            xls.setRowLevel(linha, int(g));
            ++linha;
            std::fill(somasGrupo[g].begin(), somasGrupo[g].end(), 0);
        };

        // The tag sheet is written as the rows pass, so memory does not grow with the plant.
        const bool comEtiquetas = filtro.analitico && etiquetas;
        int folhaEtiquetas = -1, linhaEtiqueta = 0;
        if (comEtiquetas) {
            folhaEtiquetas = xls.addSheet(u"Etiquetas"_s);
            const QStringList titulos = {u"Lista"_s, u"Grupo"_s, u"Produto"_s, u"Descrição"_s, u"Etiqueta"_s,
                                         u"ID"_s, u"Produção"_s, u"Peso"_s};
            for (int c = 0; c < titulos.size(); ++c)
                xls.writeText(0, c, titulos[c], true);
            linhaEtiqueta = 1;
            xls.selectSheet(0);
        }

        for (; !principal.eof(); principal.next()) {
            // The first group whose key changed closes itself and every group inside it.
            size_t mudou = grupos.size();
            for (size_t g = 0; g < grupos.size(); ++g) {
                if (primeira || chaveDoGrupo(principal, *grupos[g]) != chaves[g]) {
                    mudou = g;
                    break;
                }
            }
            if (mudou < grupos.size()) {
                if (!primeira)
                    for (size_t g = grupos.size(); g-- > mudou;)
                        fechaGrupo(g);
                for (size_t g = mudou; g < grupos.size(); ++g) {
                    chaves[g] = chaveDoGrupo(principal, *grupos[g]);
                    textos[g] = textoDoGrupo(principal, *grupos[g]);
                    xls.writeText(linha, 0, textos[g], true);
                    xls.setRowLevel(linha, int(g));
                    ++linha;
                }
            }
            primeira = false;
            for (size_t c = 0; c < colunas.size(); ++c) {
                const db::Field *f = principal.findField(colunas[c].campo);
                if (!f)
                    continue;
                escreveValor(xls, linha, int(c), *f, colunas[c].formato);
                if (colunas[c].soma) {
                    for (auto &s : somasGrupo)
                        s[c] += f->asFloat();
                    somaGeral[c] += f->asFloat();
                }
            }
            xls.setRowLevel(linha, int(grupos.size()));
            ++linha;

            if (comEtiquetas) {
                const QString grupo = grupos.empty() ? QString() : textos.back();
                const QString produto = principal.fieldByName(u"CODIGO_PRODUTO"_s).asString();
                const QString descricao = principal.fieldByName(u"DESCRICAO_PRODUTO"_s).asString();
                xls.selectSheet(folhaEtiquetas);
                auto le = [&](db::Query &d, const QString &lista) {
                    d.close();
                    d.open();
                    const db::Field *numero = d.findField(u"NUMERO_CAIXA"_s);
                    const db::Field *producao = d.findField(u"DATA_PRODUCAO"_s);
                    const db::Field &id = d.fieldByName(u"ID"_s);
                    const db::Field &peso = d.fieldByName(u"PESO"_s);
                    for (; !d.eof(); d.next(), ++linhaEtiqueta) {
                        xls.writeText(linhaEtiqueta, 0, lista);
                        xls.writeText(linhaEtiqueta, 1, grupo);
                        xls.writeText(linhaEtiqueta, 2, produto);
                        xls.writeText(linhaEtiqueta, 3, descricao);
                        if (numero && !numero->isNull())
                            xls.writeNumber(linhaEtiqueta, 4, numero->asFloat(), u"0"_s);
                        xls.writeNumber(linhaEtiqueta, 5, id.asFloat(), u"0"_s);
                        if (producao && !producao->isNull())
                            xls.writeDateTime(linhaEtiqueta, 6, producao->value().toDateTime(), false);
                        if (!peso.isNull())
                            xls.writeNumber(linhaEtiqueta, 7, peso.asFloat(), u"#,##0.000"_s);
                    }
                    d.close();
                };
                const bool agrupa = filtro.agruparEnderecadas && enderecadas;
                le(*etiquetas, agrupa ? u"Não Endereçadas"_s : u"Etiquetas"_s);
                if (agrupa)
                    le(*enderecadas, u"Endereçadas"_s);
                xls.selectSheet(0);
            }
        }
        if (!primeira)
            for (size_t g = grupos.size(); g-- > 0;)
                fechaGrupo(g);
        xls.writeText(linha, 1, u"Total Geral"_s, true);
        for (size_t c = 0; c < colunas.size(); ++c)
            if (colunas[c].soma)
                xls.writeNumber(linha, int(c), somaGeral[c], formatoPlanilha(colunas[c].formato), true);

        xls.save();
    });
}

} // namespace est03::estoque
