#include "plantdb/DemoPlant.h"

#include "plantdb/PlantDb.h"
#include "plantdb/Schema.h"
#include "plantdb/SqliteUtil.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DateFormat.h"
#include "platform/datetime/DayCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <array>
#include <cmath>
#include <vector>

namespace plantdb {

using namespace detail;

namespace {

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % quint64(n)); }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }

private:
    quint64 m_state;
};

// One prepared INSERT with positional values.
class Inserter
{
public:
    Inserter(sqlite3 *db, const QString &table, int columns) : m_db(db)
    {
        QStringList marks;
        for (int i = 1; i <= columns; ++i)
            marks << u'?' + QString::number(i);
        m_stmt = prepare(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(u',')));
    }
    Inserter &operator<<(const QVariant &v)
    {
        bindVariant(m_stmt.get(), ++m_index, v);
        return *this;
    }
    void row(std::initializer_list<QVariant> values)
    {
        for (const QVariant &v : values)
            *this << v;
        done();
    }
    void done()
    {
        step(m_db, m_stmt.get());
        sqlite3_reset(m_stmt.get());
        sqlite3_clear_bindings(m_stmt.get());
        m_index = 0;
    }
    sqlite3_stmt *stmt() const { return m_stmt.get(); }

private:
    sqlite3 *m_db;
    Stmt m_stmt;
    int m_index = 0;
};

QVariant str(const char *s)
{
    return QString::fromUtf8(s);
}

const QVariant null;

// A small Windows bitmap in the company's colours: the logo the printed headers load.
QByteArray logoBitmap(quint32 rgb1, quint32 rgb2)
{
    const int w = 120, h = 40, rowBytes = w * 3;
    QByteArray bmp;
    auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&](quint16 v) {
        bmp.append(char(v & 0xFF));
        bmp.append(char(v >> 8));
    };
    bmp.append("BM");
    le32(54 + rowBytes * h);
    le32(0);
    le32(54);
    le32(40);
    le32(w);
    le32(h);
    le16(1);
    le16(24);
    le32(0);
    le32(rowBytes * h);
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 c = ((x / 10 + y / 10) % 2) ? rgb1 : rgb2;
            bmp.append(char(c & 0xFF));
            bmp.append(char((c >> 8) & 0xFF));
            bmp.append(char((c >> 16) & 0xFF));
        }
    return bmp;
}

struct Product
{
    qint64 seq;
    const char *code;
    const char *description;
    qint64 line;
    qint64 conservation;
    const char *klass;   // CCO, CSO, MIU, SUB
    char tipo;           // 'E' box, 'G' hung piece
    qint64 family, group;
    int validityDays;
    double weight;
    int pieces;
    QByteArray codeUtf8, descUtf8;
};

struct Chamber
{
    qint64 id, code, number, warehouse;
    const char *description;
    bool structured;
    bool notForSale;
    std::vector<qint64> addresses;
};

struct Company
{
    qint64 code;
    std::vector<qint64> warehouses;
    std::vector<qint64> contracts;
    std::vector<qint64> sif;
};

} // namespace

DemoSummary generateDemoPlant(sqlite3 *db, const DemoOptions &options)
{
    if (options.labels < 0)
        throw PlantDbError(QStringLiteral("negative label count"));
    const QDate today = options.today.isValid() ? options.today : est03::datetime::serverNow().date();
    const double todayDays = est03::datetime::toDayCount(today);
    Rng rng(options.seed * 0x2545F4914F6CDD1DULL + 7);
    DemoSummary summary;

    exec(db, QStringLiteral("PRAGMA synchronous = OFF; PRAGMA cache_size = -200000"));
    createSchema(db);
    // Indexes come back after loading: building them once is faster than keeping them up to date.
    for (const QString &s : indexStatements()) {
        const QString name = s.section(QStringLiteral("EXISTS "), 1).section(u' ', 0, 0);
        exec(db, u"DROP INDEX " + name);
    }
    exec(db, QStringLiteral("BEGIN"));
    try {
        // Companies, users and error messages.
        Inserter empresa(db, QStringLiteral("KELDA_FIS__EMPRESA"), 7);
        empresa.row({1, str("Frigorífico Ação Ltda"), str("Frigoação"), str("12.345.678/0001-90"),
                     str("Araguaína"), str("TO"), logoBitmap(0x8B0000, 0xF5DEB3)});
        empresa.row({2, str("Frigorífico São João S.A."), str("São João Carnes"), str("23.456.789/0001-01"),
                     str("Barretos"), str("SP"), logoBitmap(0x003366, 0xCCE5FF)});
        empresa.row({3, str("Carnes Boa Vista Ltda"), null, str("34.567.890/0001-12"), str("Cáceres"),
                     str("MT"), null});
        Inserter usuario(db, QStringLiteral("KELDA__USUARIO_EMPRESA"), 2);
        for (int c = 1; c <= 3; ++c)
            usuario.row({str("KELDA"), c});
        usuario.row({str("OPERADOR"), 1});
        Inserter mensagem(db, QStringLiteral("KELDA__MENSAGEM_ERRO"), 3);
        mensagem.row({1, str("ORA-00001"), str("Registro já cadastrado. Verifique os dados informados.")});
        mensagem.row({2, str("UNIQUE constraint failed"), str("Registro já cadastrado. Verifique os dados informados.")});
        mensagem.row({3, str("ORA-01722"), str("Valor numérico inválido.")});
        mensagem.row({4, str("ORA-02292"), str("Registro possui dependentes e não pode ser excluído.")});
        mensagem.row({5, str("FOREIGN KEY constraint failed"), str("Registro possui dependentes e não pode ser excluído.")});
        mensagem.row({6, str("ORA-01400"), str("Campo obrigatório não informado.")});
        mensagem.row({7, str("NOT NULL constraint failed"), str("Campo obrigatório não informado.")});
        mensagem.row({8, str("ORA-00054"), str("Registro em uso por outro usuário. Tente novamente.")});
        mensagem.row({9, str("database is locked"), str("Registro em uso por outro usuário. Tente novamente.")});
        mensagem.row({10, str("ORA-01843"), str("Data inválida.")});

        // Warehouses (98 is referenced by a few labels but was never registered).
        std::vector<Company> companies{{1, {1, 2}, {}, {337, 1234}}, {2, {3}, {}, {2020}}, {3, {4}, {}, {4567}}};
        Inserter almox(db, QStringLiteral("KELDA_MAT__ALMOXARIFADO"), 4);
        almox.row({1, 1, str("Almoxarifado Central"), str("S")});
        almox.row({2, 1, str("Expedição"), str("S")});
        almox.row({3, 2, str("Câmaras Frias São João"), str("S")});
        almox.row({4, 3, str("Depósito Boa Vista"), str("S")});
        Inserter parVen(db, QStringLiteral("KELDA_VEN__PARAMETROS"), 2);
        parVen.row({1, 1});
        parVen.row({2, 3});
        parVen.row({3, null});
        Inserter parPcp(db, QStringLiteral("KELDA_PCP__PARAMETROS"), 3);
        parPcp.row({1, 1, str("##.####.####-###")});
        parPcp.row({2, 0, null});

        // Chambers: with and without address structure, one not available for sale.
        std::vector<Chamber> chambers{
            {1, 1, 101, 1, "Resfriados", true, false, {}},
            {2, 2, 102, 1, "Congelados", true, false, {}},
            {3, 3, 103, 1, "Túnel de Congelamento", false, false, {}},
            {4, 4, 104, 2, "Expedição", false, true, {}},
            {5, 5, 201, 3, "Câmara Fria 1", true, false, {}},
            {6, 6, 202, 3, "Estocagem Congelados", false, false, {}},
            {7, 7, 301, 4, "Câmara Única", false, false, {}},
        };
        Inserter camara(db, QStringLiteral("KELDA_MAT__CAMARA"), 16);
        Inserter endereco(db, QStringLiteral("KELDA_MAT__ENDERECO_ALMOXARIFADO"), 6);
        qint64 addressId = 0;
        for (Chamber &c : chambers) {
            // Addresses read "R01C02N03A04": street, column, level and apartment at fixed positions.
            const QVariant p = c.structured ? QVariant() : QVariant();
            camara << c.id << c.code << c.number << str(c.description) << c.warehouse << (c.notForSale ? 1 : 0)
                   << p << p;
            if (c.structured)
                camara << 2 << 2 << 5 << 2 << 8 << 2 << 11 << 2;
            else
                camara << null << null << null << null << null << null << null << null;
            camara.done();
            if (c.structured) {
                for (int r = 1; r <= 3; ++r)
                    for (int col = 1; col <= 4; ++col)
                        for (int n = 1; n <= 3; ++n)
                            for (int a = 1; a <= 2; ++a) {
                                ++addressId;
                                const QString desc = QStringLiteral("R%1C%2N%3A%4")
                                                         .arg(r, 2, 10, QLatin1Char('0'))
                                                         .arg(col, 2, 10, QLatin1Char('0'))
                                                         .arg(n, 2, 10, QLatin1Char('0'))
                                                         .arg(a, 2, 10, QLatin1Char('0'));
                                endereco.row({addressId, c.id, c.warehouse, 1000 * c.code + addressId % 1000, desc,
                                              str(addressId % 37 == 0 ? "N" : "S")});
                                c.addresses.push_back(addressId);
                            }
            } else if (c.id == 3 || c.id == 6) {
                for (int b = 1; b <= 6; ++b) {
                    ++addressId;
                    endereco.row({addressId, c.id, c.warehouse, 1000 * c.code + b,
                                  QStringLiteral("Box %1 - %2").arg(b, 2, 10, QLatin1Char('0')).arg(
                                      QString::fromUtf8(c.description)),
                                  str("S")});
                    c.addresses.push_back(addressId);
                }
            }
        }

        Inserter especie(db, QStringLiteral("KELDA_MAT__ESPECIE"), 2);
        especie.row({str("PRD"), str("Produção")});
        especie.row({str("REC"), str("Recepção de Produto")});
        especie.row({str("DEV"), str("Devolução de Cliente")});
        especie.row({str("TRF"), str("Transferência entre Filiais")});
        especie.row({str("RPC"), str("Reprocesso")});

        Inserter familia(db, QStringLiteral("KELDA_MAT__FAMILIA"), 2);
        familia.row({1, str("Bovinos")});
        familia.row({2, str("Suínos")});
        familia.row({3, str("Miúdos e Subprodutos")});
        Inserter grupo(db, QStringLiteral("KELDA_MAT__GRUPO"), 3);
        grupo.row({11, 1, str("Cortes do Dianteiro")});
        grupo.row({12, 1, str("Cortes do Traseiro")});
        grupo.row({13, 1, str("Carcaças e Quartos")});
        grupo.row({21, 2, str("Cortes Suínos")});
        grupo.row({31, 3, str("Miúdos")});
        grupo.row({32, 3, str("Subprodutos")});

        Inserter linha(db, QStringLiteral("KELDA_VEN__LINHA"), 3);
        linha.row({1, 10, str("Cortes Bovinos Resfriados")});
        linha.row({2, 20, str("Cortes Bovinos Congelados")});
        linha.row({3, 30, str("Miúdos Bovinos")});
        linha.row({4, 40, str("Subprodutos")});
        linha.row({5, 50, str("Carcaças e Quartos")});
        linha.row({6, 60, str("Suínos")});
        Inserter conservacao(db, QStringLiteral("KELDA_VEN__TIPO_CONSERVACAO"), 2);
        conservacao.row({1, str("Resfriado")});
        conservacao.row({2, str("Congelado")});
        conservacao.row({3, str("Salgado")});

        std::vector<Product> products{
            {1, "1001", "Picanha Bovina Resfriada", 1, 1, "CSO", 'E', 1, 12, 30, 18.0, 8, {}, {}},
            {2, "1002", "Alcatra sem Maminha Resfriada", 1, 1, "CSO", 'E', 1, 12, 30, 22.0, 6, {}, {}},
            {3, "1003", "Contra-filé Resfriado", 1, 1, "CSO", 'E', 1, 12, 30, 24.0, 6, {}, {}},
            {4, "1004", "Fraldinha Resfriada", 1, 1, "CSO", 'E', 1, 12, 30, 15.0, 10, {}, {}},
            {5, "1005", "Maminha Resfriada", 1, 1, "CSO", 'E', 1, 12, 30, 16.0, 10, {}, {}},
            {6, "1006", "Patinho Resfriado", 1, 1, "CSO", 'E', 1, 12, 30, 20.0, 5, {}, {}},
            {7, "1010", "Acém Resfriado", 1, 1, "CSO", 'E', 1, 11, 30, 25.0, 4, {}, {}},
            {8, "1011", "Músculo Dianteiro Resfriado", 1, 1, "CSO", 'E', 1, 11, 30, 20.0, 6, {}, {}},
            {9, "1020", "Costela Bovina com Osso", 1, 1, "CCO", 'E', 1, 11, 25, 26.0, 3, {}, {}},
            {10, "1021", "T-Bone Resfriado", 1, 1, "CCO", 'E', 1, 12, 25, 14.0, 12, {}, {}},
            {11, "2001", "Picanha Bovina Congelada", 2, 2, "CSO", 'E', 1, 12, 540, 18.0, 8, {}, {}},
            {12, "2002", "Contra-filé Congelado", 2, 2, "CSO", 'E', 1, 12, 540, 24.0, 6, {}, {}},
            {13, "2003", "Coxão Mole Congelado", 2, 2, "CSO", 'E', 1, 12, 540, 25.0, 3, {}, {}},
            {14, "2004", "Acém Congelado", 2, 2, "CSO", 'E', 1, 11, 540, 25.0, 4, {}, {}},
            {15, "2005", "Cupim Congelado", 2, 2, "CSO", 'E', 1, 11, 540, 18.0, 5, {}, {}},
            {16, "2010", "Costela Janela Congelada", 2, 2, "CCO", 'E', 1, 11, 540, 27.0, 3, {}, {}},
            {17, "301", "Fígado Bovino Congelado", 3, 2, "MIU", 'E', 3, 31, 365, 20.0, 4, {}, {}},
            {18, "302", "Coração Bovino Congelado", 3, 2, "MIU", 'E', 3, 31, 365, 18.0, 8, {}, {}},
            {19, "303", "Língua Bovina Resfriada", 3, 1, "MIU", 'E', 3, 31, 20, 12.0, 8, {}, {}},
            {20, "304", "Rabo Bovino Congelado", 3, 2, "MIU", 'E', 3, 31, 365, 15.0, 10, {}, {}},
            {21, "305", "Bucho Bovino Salgado", 3, 3, "MIU", 'E', 3, 31, 180, 25.0, 6, {}, {}},
            {22, "95", "Sebo Bovino", 4, 1, "SUB", 'E', 3, 32, 90, 30.0, 0, {}, {}},
            {23, "96", "Osso Bovino Serrado", 4, 2, "SUB", 'E', 3, 32, 180, 28.0, 0, {}, {}},
            {24, "97", "Couro Bovino Salgado", 4, 3, "SUB", 'E', 3, 32, 120, 35.0, 1, {}, {}},
            {25, "5001", "Traseiro Bovino Especial", 5, 1, "CCO", 'G', 1, 13, 15, 85.0, 1, {}, {}},
            {26, "5002", "Dianteiro Bovino com 5 Costelas", 5, 1, "CCO", 'G', 1, 13, 15, 75.0, 1, {}, {}},
            {27, "5003", "Ponta de Agulha Bovina", 5, 1, "CCO", 'G', 1, 13, 15, 35.0, 1, {}, {}},
            {28, "5004", "Meia Carcaça Bovina", 5, 1, "CCO", 'G', 1, 13, 15, 130.0, 1, {}, {}},
            {29, "6001", "Pernil Suíno Congelado", 6, 2, "CSO", 'E', 2, 21, 365, 20.0, 3, {}, {}},
            {30, "6002", "Lombo Suíno Resfriado", 6, 1, "CSO", 'E', 2, 21, 25, 15.0, 6, {}, {}},
            {31, "6003", "Costelinha Suína Congelada", 6, 2, "CCO", 'E', 2, 21, 365, 18.0, 8, {}, {}},
            {32, "60040", "Barriga Suína Salgada", 6, 3, "CSO", 'E', 2, 21, 120, 16.0, 4, {}, {}},
        };
        Inserter produto(db, QStringLiteral("KELDA_VEN__PRODUTO"), 10);
        Inserter material(db, QStringLiteral("KELDA_MAT__MATERIAL"), 4);
        for (Product &p : products) {
            p.codeUtf8 = QByteArray(p.code);
            p.descUtf8 = QByteArray(p.description);
            const qint64 mat = 7000 + p.seq;
            material.row({mat, p.family, p.group, str(p.description)});
            produto.row({p.seq, str(p.code), str(p.description), p.line, p.conservation, str(p.klass),
                         QString(QLatin1Char(p.tipo)), mat, p.validityDays, p.weight});
        }
        Inserter mix(db, QStringLiteral("KELDA_VEN__PRODUTO_MIX"), 2);
        mix.row({1, str("Mix Churrasco")});
        mix.row({2, str("Mix Exportação China")});
        mix.row({3, str("Mix Miúdos")});
        Inserter mixItem(db, QStringLiteral("KELDA_VEN__PRODUTO_MIX_ITEM"), 3);
        const std::vector<std::pair<int, int>> mixItems{{1, 1}, {1, 4}, {1, 5}, {1, 10}, {1, 15}, {2, 11},
                                                        {2, 12}, {2, 16}, {2, 20}, {3, 17}, {3, 18}, {3, 19},
                                                        {3, 20}, {3, 21}};
        for (size_t i = 0; i < mixItems.size(); ++i)
            mixItem.row({qint64(i + 1), mixItems[i].first, mixItems[i].second});

        // Entities: suppliers, customers.
        const char *entityNames[] = {"Fazenda Santa Fé",          "Agropecuária Rio Verde Ltda",
                                     "Fazenda Boa Esperança",     "Supermercados Pão de Mel Ltda",
                                     "Açougue e Mercearia São Jorge", "Distribuidora Paraná Carnes Ltda",
                                     "Churrascaria Gaúcha do Sul", "Comercial Importadora Xangai Ltda",
                                     "Frigorífico Parceiro Goiás", "Atacadão Nordeste Alimentos"};
        Inserter entidade(db, QStringLiteral("KELDA_VEN__ENTIDADE"), 3);
        for (int i = 0; i < 10; ++i)
            entidade.row({i + 1, str(entityNames[i]), QStringLiteral("%1.%2.%3/0001-%4")
                                                          .arg(10 + i).arg(100 + i).arg(200 + i).arg(10 + i)});
        Inserter cliente(db, QStringLiteral("KELDA_FIN__CLIENTE"), 3);
        for (int i = 4; i <= 10; ++i)
            cliente.row({100 + i, i, str(entityNames[i - 1])});

        Inserter destino(db, QStringLiteral("KELDA_PEC__DESTINO_ABATE"), 3);
        destino.row({1, str("Mercado Interno"), str("AAMMDD-SSS")});
        destino.row({2, str("Exportação China"), str("DDMMAAAA/PPPPPP/SS")});
        destino.row({3, str("Halal"), null});

        // Sales orders; 0 stands for "no contract" on labels that carry it.
        Inserter ordem(db, QStringLiteral("KELDA_VEN__ORDEM_VENDA"), 7);
        ordem.row({0, null, str("SEM CONTRATO"), null, null, 1, null});
        const char *orderNames[] = {"Contrato Exportação China 2024/015 - Cortes Congelados",
                                    "Pedido Supermercados Pão de Mel 4471",
                                    "Contrato Churrascaria Gaúcha - Fornecimento Mensal",
                                    "Pedido Açougue São Jorge 0982",
                                    "Contrato Halal Oriente Médio 77",
                                    "Pedido Distribuidora Paraná 5530",
                                    "Pedido Atacadão Nordeste 1207",
                                    "Contrato Exportação Hong Kong 2024/022"};
        for (int i = 0; i < 8; ++i) {
            const int company = i < 5 ? 1 : (i < 7 ? 2 : 3);
            const QVariant ref = i == 3 ? QVariant()
                                        : QVariant(QStringLiteral("REF-%1-%2/XB").arg(2024).arg(1000 + 37 * i));
            ordem.row({i + 1, company, str(orderNames[i]), ref, 104 + (i % 7), (i % 3) + 1,
                       todayDays - 90 + 7 * i});
            companies[size_t(company - 1)].contracts.push_back(i + 1);
        }

        // Slaughter: lines, qualities (one a single blank), nomenclatures.
        Inserter linhaAbate(db, QStringLiteral("KELDA_PEC__LINHA_ABATE"), 2);
        linhaAbate.row({1, str("Linha 1 - Bovinos")});
        linhaAbate.row({2, str("Linha 2 - Bovinos")});
        Inserter qualidade(db, QStringLiteral("KELDA_PEC__QUALIDADE_CARCACA"), 2);
        qualidade.row({1, str("Boi Padrão")});
        qualidade.row({2, str("Novilho Precoce")});
        qualidade.row({3, str("Vaca")});
        qualidade.row({4, str(" ")});
        qualidade.row({5, str("Touro")});
        Inserter nomenclatura(db, QStringLiteral("KELDA_PEC__NOMENCLATURA_ABATE"), 4);
        nomenclatura.row({1, 101, str("Traseiro Especial"), 1});
        nomenclatura.row({2, 102, str("Dianteiro com 5 Costelas"), 1});
        nomenclatura.row({3, 103, str("Ponta de Agulha"), 2});
        nomenclatura.row({4, 104, str("Meia Carcaça"), 2});

        // The production span grows with the plant: older labels have mostly left.
        const int span = int(qBound(qint64(60), options.labels / 2500, qint64(400)));
        Inserter compra(db, QStringLiteral("KELDA_PEC__ORDEM_COMPRA_GADO"), 4);
        Inserter loteAbate(db, QStringLiteral("KELDA_PEC__LOTE_ABATE"), 7);
        Inserter pesagem(db, QStringLiteral("KELDA_PEC__CARCACA_PESAGEM"), 4);
        Inserter registro(db, QStringLiteral("KELDA_PEC__REGISTRO_ABATE"), 8);
        Inserter tabela(db, QStringLiteral("KELDA_PCP__TABELA_PCP"), 4);
        Inserter itemTabela(db, QStringLiteral("KELDA_PCP__ITEM_TABELA_PCP"), 6);
        Inserter loteSep(db, QStringLiteral("KELDA_PCP__LOTE_SEPARACAO"), 3);
        const int registersPerLot = 12;
        // Per company and production day: slaughter lot, PCP table (items by product), separation lot.
        auto lotId = [&](int company, int age) { return qint64(age) * 3 + company; };
        for (int age = span + 3; age >= 0; --age) {
            const double day = todayDays - age;
            for (int company = 1; company <= 3; ++company) {
                const qint64 lot = lotId(company, age);
                compra.row({lot, company, 1 + (lot % 3), day - 2});
                loteAbate.row({lot, lot, company, 1000 * company + (span + 3 - age) + 1, day - 1, age % 4 + 1,
                               40 + rng.below(80)});
                for (int r = 0; r < registersPerLot; ++r) {
                    const qint64 reg = lot * registersPerLot + r;
                    const int quality = 1 + rng.below(5);
                    pesagem.row({reg, quality, 220.0 + rng.below(1000) / 10.0, day - 1});
                    const QVariant nomA = rng.chance(0.1) ? QVariant() : QVariant(1 + rng.below(4));
                    const QVariant nomB = rng.chance(0.5) ? QVariant() : QVariant(1 + rng.below(4));
                    registro.row({reg, lot, r + 1, reg, 1 + (r % 2), rng.chance(0.3) ? QVariant(2) : QVariant(),
                                  nomA, nomB});
                }
                tabela.row({lot, company, day, QStringLiteral("Tabela PCP %1").arg(
                                                   est03::datetime::formatDate(est03::datetime::dateFromDayCount(day)))});
                for (const Product &p : products) {
                    const qint64 item = lot * 100 + p.seq;
                    const auto &contracts = companies[size_t(company - 1)].contracts;
                    const QVariant order = contracts.empty() ? QVariant() : QVariant(contracts[size_t(rng.below(int(contracts.size())))]);
                    const QVariant trace = (p.seq % 7 == 3) ? QVariant()
                                                            : QVariant(QStringLiteral("%1%2%3")
                                                                           .arg(company)
                                                                           .arg(qint64(day))
                                                                           .arg(p.seq, 6, 10, QLatin1Char('0')));
                    itemTabela.row({item, lot, p.seq, order, company, trace});
                }
                loteSep.row({lot, day, (span + 3 - age) % 50 + 1});
            }
        }

        // Receiving and returns that some labels come from.
        Inserter recepcao(db, QStringLiteral("KELDA_VEN__RECEPCAO_PRODUTO"), 5);
        Inserter itemRecepcao(db, QStringLiteral("KELDA_VEN__ITEM_RECEPCAO_PRODUTO"), 3);
        for (int i = 1; i <= 20; ++i) {
            const QVariant entity = (i % 5 == 0) ? QVariant() : QVariant(1 + (i % 3) * 4 % 10);
            recepcao.row({i, entity, 1 + i % 3, todayDays - i * 3, 50000 + i});
            for (int k = 1; k <= 3; ++k)
                itemRecepcao.row({i * 10 + k, i, products[size_t((i + k) % products.size())].seq});
        }
        Inserter boletim(db, QStringLiteral("KELDA_VEN__BOLETIM_OCORRENCIA_DEV"), 4);
        Inserter boletimItem(db, QStringLiteral("KELDA_VEN__BOLETIM_OCORRENCIA_DEV_ITEM"), 3);
        Inserter itemDevolucao(db, QStringLiteral("KELDA_VEN__ITEM_LOTE_DEVOLUCAO"), 2);
        for (int i = 1; i <= 10; ++i) {
            boletim.row({i, 104 + i % 7, todayDays - i * 4, str(i % 2 ? "Temperatura fora do padrão" : "Embalagem violada")});
            boletimItem.row({i, i, products[size_t(i % products.size())].seq});
            itemDevolucao.row({i, i});
        }

        // The labels, their movement history, quarters and automatic production.
        const QStringList cols = labelColumnNames();
        Inserter label(db, QStringLiteral("KELDA_PCP__LOTE_ENTRADA (%1)").arg(cols.join(u',')), int(cols.size()));
        Inserter movimento(db, QStringLiteral("KELDA_PCP__LOTE_ENTRADA_MOVIMENTO"), 8);
        Inserter quarteio(db, QStringLiteral("KELDA_PCP__QUARTEIO"), 4);
        Inserter preEtiqueta(db, QStringLiteral("KELDA_PCP__PRE_ETIQUETA"), 4);
        Inserter producaoAuto(db, QStringLiteral("KELDA_PCP__PRODUCAO_AUTOMATICA"), 3);
        sqlite3_stmt *ls = label.stmt();
        qint64 movementId = 0, quarterId = 0, preLabelId = 0;
        std::vector<const Chamber *> chambersOf[5];
        for (const Chamber &c : chambers)
            chambersOf[c.warehouse].push_back(&c);
        auto bindNull = [&](int i) { sqlite3_bind_null(ls, i); };
        auto bindInt = [&](int i, qint64 v) { sqlite3_bind_int64(ls, i, v); };
        auto bindOptInt = [&](int i, qint64 v) { v ? sqlite3_bind_int64(ls, i, v) : sqlite3_bind_null(ls, i); };
        auto bindReal = [&](int i, double v) { sqlite3_bind_double(ls, i, v); };
        auto bindStatic = [&](int i, const QByteArray &b) {
            sqlite3_bind_text(ls, i, b.constData(), int(b.size()), SQLITE_STATIC);
        };
        const QByteArray tipoE("E"), tipoG("G");
        QByteArray klassBytes[4] = {"CCO", "CSO", "MIU", "SUB"};
        QByteArray especieBytes[5] = {"PRD", "REC", "DEV", "TRF", "RPC"};
        auto klassIndex = [](const char *k) {
            return k[1] == 'C' ? 0 : (k[1] == 'S' ? 1 : (k[0] == 'M' ? 2 : 3));
        };
        std::array<qint64, 64> boxCounter{};
        for (qint64 id = 1; id <= options.labels; ++id) {
            // The first labels are each made to show one case, so small plants have them all.
            const qint64 special = id <= 40 ? id : 0;
            int companyIdx = rng.chance(0.7) ? 0 : (rng.chance(0.67) ? 1 : 2);
            const Product *p = &products[size_t(rng.below(int(products.size())))];
            if ((special >= 1 && special <= 8) || special == 28)
                p = &products[size_t(24 + (special - 1) % 4)];   // hung pieces
            if (special == 9)
                p = &products[8];   // a boxed CCO cut
            const bool hung = p->tipo == 'G';
            int age = rng.below(span);
            if (rng.chance(0.35))
                age = rng.below(qMin(span, 30));   // recent production is denser
            if (special >= 1 && special <= 20)
                age = int(special % 5);
            if (special == 2 || special == 10 || special == 11)
                age = 0;   // produced today (the hung piece after midnight)
            const double prodDay = todayDays - age;
            const double production = prodDay + (5 + rng.below(17 * 60) / 60.0) / 24.0;
            const double packed = hung ? production : production + rng.below(3) + rng.below(600) / 1440.0;
            Company &company = companies[size_t(companyIdx)];
            qint64 warehouse = company.warehouses[size_t(rng.below(int(company.warehouses.size())))];
            if (special == 12 || rng.chance(0.001))
                warehouse = 98;   // a warehouse that was never registered
            // Where the label is: chamber, address and pallet, or no chamber at all.
            qint64 chamberId = 0, addr = 0, pallet = 0;
            const auto &wc = warehouse <= 4 ? chambersOf[warehouse] : chambersOf[0];
            if (!wc.empty() && rng.chance(hung ? 0.5 : 0.75) && special != 13) {
                const Chamber *c = wc[size_t(rng.below(int(wc.size())))];
                if (special == 14 && warehouse == 1)
                    c = &chambers[3];   // not available for sale
                chamberId = c->id;
                if (!c->addresses.empty() && rng.chance(0.8))
                    addr = c->addresses[size_t(rng.below(int(c->addresses.size())))];
                if (!hung && rng.chance(0.6))
                    pallet = 10000 + (id / 40);
            }
            // Shipped and cancelled labels: most of the old ones have left.
            bool shipped = rng.chance(age > 45 ? 0.97 : age / 60.0);
            bool cancelled = !shipped && rng.chance(0.01);
            if (special >= 15 && special <= 30)
                shipped = cancelled = false;
            if (special == 31)
                shipped = true, cancelled = false;
            if (special == 32)
                cancelled = true, shipped = false;
            bool exitMissing = false;
            if (special == 33 || (shipped && rng.chance(0.0005))) {
                // Shipped with no exit date recorded, long enough ago not to block the as-of-date stock.
                shipped = true;
                exitMissing = true;
                age = qMax(age, 150 + int(id % 50));
            }
            const double prodDayFinal = todayDays - age;
            const double productionFinal = production - prodDay + prodDayFinal;
            const double packedFinal = packed - prodDay + prodDayFinal;
            double exitDate = 0;
            if ((shipped || cancelled) && !exitMissing)
                exitDate = qMin(todayDays + 0.99, packedFinal + 1 + rng.below(qMax(1, qMin(age, 40))) + rng.below(600) / 1440.0);
            const bool blocked = special == 16 || special == 17 || rng.chance(0.02);
            bool releasedIn = shipped || !hung || !rng.chance(0.1);
            if (special == 3)
                releasedIn = false;
            const bool releasedOut = shipped;
            qint64 contract = 0;
            if (special == 18 || rng.chance(0.1)) {
                contract = -1;   // contract 0 ("no contract" written as a number)
            } else if (special != 19 && rng.chance(0.55) && !company.contracts.empty()) {
                contract = company.contracts[size_t(rng.below(int(company.contracts.size())))];
            }
            int especieIdx = rng.chance(0.85) ? 0 : 1 + rng.below(4);
            if (special >= 21 && special <= 24)
                especieIdx = int(special - 20);
            qint64 sif = company.sif[size_t(rng.below(int(company.sif.size())))];
            const qint64 lot = lotId(companyIdx + 1, qMin(age + 1, span + 3));
            const qint64 pcpTable = lotId(companyIdx + 1, qMin(age, span + 3));

            int i = 0;
            bindInt(++i, id);
            bindInt(++i, company.code);
            bindStatic(++i, hung ? tipoG : tipoE);
            bindStatic(++i, klassBytes[klassIndex(p->klass)]);
            bindInt(++i, p->seq);
            bindStatic(++i, p->codeUtf8);
            bindStatic(++i, p->descUtf8);
            bindInt(++i, p->line);
            bindInt(++i, p->conservation);
            bindInt(++i, 7000 + p->seq);
            if (special == 25 || rng.chance(0.002))
                bindNull(++i);   // a label without weight still counts
            else
                bindReal(++i, std::round(p->weight * (0.8 + 0.4 * rng.unit()) * 1000.0) / 1000.0);
            if (p->pieces == 0 || special == 26)
                bindNull(++i);
            else
                bindInt(++i, hung ? 1 : 1 + rng.below(p->pieces));
            bindInt(++i, ++boxCounter[size_t((age + companyIdx) % 64)] + 100000 * (companyIdx + 1));
            bindReal(++i, productionFinal);
            bindReal(++i, packedFinal);
            bindInt(++i, qint64(prodDayFinal) + p->validityDays - (special == 27 ? 1 : 0));
            bindInt(++i, sif);
            bindInt(++i, warehouse);
            bindOptInt(++i, chamberId);
            bindOptInt(++i, addr);
            bindOptInt(++i, pallet);
            if (contract == -1)
                bindInt(++i, 0);
            else
                bindOptInt(++i, contract);
            bindStatic(++i, especieBytes[especieIdx]);
            bindInt(++i, cancelled ? 1 : 0);
            bindInt(++i, shipped ? 1 : 0);
            bindInt(++i, blocked ? 1 : 0);
            bindInt(++i, releasedIn ? 1 : 0);
            bindInt(++i, releasedOut ? 1 : 0);
            if (exitDate > 0)
                bindReal(++i, exitDate);
            else
                bindNull(++i);
            bindInt(++i, pcpTable);
            bindInt(++i, pcpTable * 100 + p->seq);
            const bool bovine = p->family == 1;
            if (hung && special != 28)
                bindInt(++i, 1 + (p->seq - 25));
            else
                bindNull(++i);
            if (hung && special != 28)
                bindInt(++i, 1 + rng.below(5));
            else
                bindNull(++i);
            if (especieIdx == 1)
                bindInt(++i, 10 * (1 + id % 20) + 1 + id % 3);
            else
                bindNull(++i);
            if (especieIdx == 2)
                bindInt(++i, 1 + id % 10);
            else
                bindNull(++i);
            if (bovine) {
                bindInt(++i, lot);
                bindInt(++i, 1000 * (companyIdx + 1) + (span + 3 - qMin(age + 1, span + 3)) + 1);
            } else {
                bindNull(++i);
                bindNull(++i);
            }
            label.done();

            // History: the entry, a transfer now and then into the final place, the exit.
            const QVariant chamberV = chamberId ? QVariant(chamberId) : QVariant();
            const QVariant addrV = addr ? QVariant(addr) : QVariant();
            const QVariant palletV = pallet ? QVariant(pallet) : QVariant();
            if (rng.chance(0.25) || special == 29) {
                movimento.row({++movementId, id, packedFinal, str("ENT"), warehouse, null, null, null});
                movimento.row({++movementId, id, packedFinal + 0.5, str("TRF"), warehouse, chamberV, addrV, palletV});
            } else {
                movimento.row({++movementId, id, packedFinal, str("ENT"), warehouse, chamberV, addrV, palletV});
            }
            if (exitDate > 0 || exitMissing)
                movimento.row({++movementId, id, exitDate > 0 ? exitDate : packedFinal + 2,
                               cancelled ? str("CAN") : str("EXP"), warehouse, null, null, null});

            // Quarters tie hung pieces and bone-in boxes to their carcass.
            if (bovine && (hung || (p->klass[1] == 'C' && rng.chance(0.7)))) {
                const QVariant band = (special == 30 || rng.chance(0.05)) ? QVariant() : QVariant(1 + rng.below(2));
                quarteio.row({++quarterId, id, lot * registersPerLot + rng.below(registersPerLot), band});
            }
            // Some boxes come from a pre-label of a separation lot.
            if (!hung && (special == 34 || special == 35 || rng.chance(0.05))) {
                ++preLabelId;
                preEtiqueta.row({preLabelId, pcpTable, p->seq, pcpTable});
                producaoAuto.row({preLabelId, preLabelId, id});
            }

            ++summary.labels;
            (hung ? summary.hungPieces : summary.boxes)++;
            if (!shipped && !cancelled)
                ++summary.inStock;
        }
        summary.movements = movementId;
        for (const QString &s : indexStatements())
            exec(db, s);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec(db, QStringLiteral("ANALYZE"));
    return summary;
}

DemoSummary createDemoDatabase(const QString &path, const DemoOptions &options)
{
    const QFileInfo target(path);
    if (target.exists())
        throw PlantDbError(QStringLiteral("%1: file already exists").arg(path));
    if (!target.absoluteDir().exists())
        throw PlantDbError(QStringLiteral("%1: folder does not exist").arg(target.absolutePath()));
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.tmp")));
    if (!temp.open())
        throw PlantDbError(QStringLiteral("%1: cannot create a file here: %2").arg(path, temp.errorString()));
    const QString tempPath = temp.fileName();
    temp.close();
    DemoSummary summary;
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(tempPath).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        DbHandle db(raw);
        if (rc != SQLITE_OK)
            throwDb(raw, path);
        // The file is rebuilt from scratch on failure, so it needs no journal while it is made.
        exec(db.get(), QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA page_size = 8192"));
        install(db.get());
        summary = generateDemoPlant(db.get(), options);
        // Readers and one writer at once, as a plant's label scanners and reports need.
        exec(db.get(), QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    temp.setAutoRemove(false);
    if (!QFile::rename(tempPath, path)) {
        QFile::remove(tempPath);
        throw PlantDbError(QStringLiteral("%1: cannot move the new database into place").arg(path));
    }
    return summary;
}

} // namespace plantdb
