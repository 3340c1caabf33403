-- The stock query family: the shared parts of every break's statements.
--
-- A break file states what its statements change (break columns, joins, grouping,
-- ordering, detail keys) in sections of the same form; the assembler puts each
-- {{name}} in place, taking the break's own section first and this file's otherwise.
-- A section runs from its "-- @@ name" line to the next one. Marker pieces stay on one
-- line each, as the marker switch expects. A period holds its whole first and last day
-- (labels carry a time of day). The details take their production-date piece from
-- peca_data_detalhe: the period, as the row's main query has it. A detail keyed on the
-- row's production day takes it as a range (>= the day, < the day + 1), never TRUNC of the
-- column: the stock index then seeks by product and day instead of reading every label of
-- the product (or of the plant) once per printed row. Each branch reads the labels first
-- (/*+ ORDERED */) and reaches every other table by its key: left to itself the planner
-- would rather read every label once per row of a small table (groups, conservation types).
-- The run reads a report's tag lists in one pass ("passeio"): the main statement's labels,
-- not grouped, in the main rows' order, completed by the row's full key (ordem_chave, the
-- key's columns as the main statement names them) and the tag order, so that each row
-- meets its labels in turn. The per-row detail statement ("detalhe") is the same list for
-- one row, keyed by the row's full key, for the DBA.

-- @@ sintetico
SELECT {{colunas_quebra}}
       TM.SEQUENCIAL_PRODUTO,
       TO_NUMBER(TM.CODIGO_PRODUTO) CODIGO_PRODUTO,
       TM.DESCRICAO_PRODUTO,
{{agregados}}
{{empresa_e_ecos}}
{{origem_tm}}
 GROUP BY {{agrupamento}}
{{ordenacao}}

-- @@ passeio
SELECT {{colunas_passeio_quebra}}
       TM.SEQUENCIAL_PRODUTO,
       TO_NUMBER(TM.CODIGO_PRODUTO) CODIGO_PRODUTO,
       TM.DESCRICAO_PRODUTO,
{{colunas_passeio}}
{{origem_tm}}
{{ordenacao}}

-- @@ origem_tm
  FROM (
{{ramo_e}}
         UNION ALL
{{ramo_g}}
       )TM

-- @@ colunas_passeio_quebra
{{colunas_quebra}}

-- @@ colunas_passeio
       TM.ID ETQ_ID, TM.PESO ETQ_PESO, TM.ETQ_NUMERO_CAIXA, TM.ETQ_DATA_PRODUCAO, USER ETQ_USUARIO

-- @@ ordenacao
 /*P_ORDER_CODIGO(I)*/ ORDER BY {{ordem_codigo}}, {{ordem_chave}}{{ordem_etiqueta}} /*P_ORDER_CODIGO(F)*/
 /*P_ORDER_DESCRICAO(I)*/ ORDER BY {{ordem_descricao}}, {{ordem_chave}}{{ordem_etiqueta}} /*P_ORDER_DESCRICAO(F)*/

-- @@ ordem_chave
SEQUENCIAL_PRODUTO

-- @@ ordem_etiqueta

-- @@ ordem_etiqueta_passeio
, ETQ_DATA_PRODUCAO, ETQ_NUMERO_CAIXA, ETQ_ID

-- @@ colunas_etiqueta

-- @@ colunas_etiqueta_passeio
, V.NUMERO_CAIXA ETQ_NUMERO_CAIXA, V.DATA_PRODUCAO ETQ_DATA_PRODUCAO

-- @@ enderecamento

-- @@ agrupamento_produto
TM.SEQUENCIAL_PRODUTO, TO_NUMBER(TM.CODIGO_PRODUTO), TM.DESCRICAO_PRODUTO

-- @@ agregados
       COUNT(DECODE(ID_CAMARA,NULL,NVL(PESO,0))) CAIXAS_NAO_END,
       SUM(DECODE(ID_CAMARA,NULL,NVL(PESO,0))) PESO_NAO_END,
       COUNT(DECODE(ID_CAMARA,NULL,NULL,NVL(PESO,0))) CAIXAS_END,
       SUM(DECODE(ID_CAMARA,NULL,NULL,NVL(PESO,0))) PESO_END,
       SUM(DECODE(ID_CAMARA,NULL,NULL,NVL(QUANTIDADE,0))) QTDE_ENDERECADA,
       SUM(DECODE(ID_CAMARA,NULL,NVL(QUANTIDADE,0), NULL)) QTDE_NAO_ENDERECADAS,
       COUNT(NVL(PESO,0)) CAIXAS,
       SUM(NVL(PESO,0)) PESO,
       {{total_pecas}},
       SUM(NVL(PESO,0)) / COUNT(NVL(PESO,0)) MEDIA,

-- @@ total_pecas
SUM(QUANTIDADE) QUANTIDADE

-- @@ empresa_e_ecos
       (SELECT '(' || TO_CHAR(CODIGO_EMPRESA,'09') || ') - ' || RAZAO_SOCIAL FROM KELDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :P_CODIGO_EMPRESA UNION ALL SELECT '(0) - Todas ' FROM DUAL WHERE :P_CODIGO_EMPRESA = 0) P_EMPRESA,
       :P_LINHA ECO_LINHA, :P_CAMARA ECO_CAMARA, :P_CONTRATO ECO_CONTRATO,
       :P_DATA_INICIAL ECO_DATA_INICIAL, :P_DATA_FINAL ECO_DATA_FINAL, :DATA_BASE ECO_DATA_BASE,
       :P_ID_TIPO_CONSERVACAO ECO_TIPO_CONSERVACAO,
       USER USUARIO

-- @@ ramo_e
        SELECT /*+ ORDERED */ V.ID, {{colunas_ramo}}
               V.ID_CAMARA, V.SEQUENCIAL_PRODUTO, TO_NUMBER(V.CODIGO_PRODUTO) CODIGO_PRODUTO,
               V.DESCRICAO_PRODUTO, V.PESO, V.QUANTIDADE{{colunas_etiqueta}}
{{origem_e}}
{{juncoes}}
         WHERE V.TIPO = 'E'
           AND {{regra_classe}}
           AND {{regra_produto}}
{{regras}}
{{pecas}}
{{enderecamento}}

-- @@ ramo_g
        SELECT /*+ ORDERED */ V.ID, {{colunas_ramo}}
               V.ID_CAMARA, V.SEQUENCIAL_PRODUTO, TO_NUMBER(V.CODIGO_PRODUTO) CODIGO_PRODUTO,
               V.DESCRICAO_PRODUTO, V.PESO, V.QUANTIDADE{{colunas_etiqueta}}
{{origem_g}}
{{juncoes}}
         WHERE V.TIPO = 'G'
{{regras_g}}
           AND {{regra_produto}}
{{regras}}
{{pecas}}
{{peca_data_base_g}}
{{enderecamento}}

-- @@ origem_e
          /*P_EXPEDIDO(I)*/ FROM KELDA.V_POSICAO_ETIQUETA V /*P_EXPEDIDO(F)*/
          /*P_DATA_BASE(I)*/ FROM KELDA.V_POSICAO_ETIQUETA_DBASE V /*P_DATA_BASE(F)*/

-- @@ origem_g
          FROM KELDA.V_POSICAO_ETIQUETA V

-- @@ juncoes
{{juncao_quebra}}
{{juncao_almoxarifado}}
          LEFT JOIN KELDA_MAT.CAMARA {{camara}} ON V.ID_CAMARA = {{camara}}.ID_CAMARA

-- @@ camara
CA

-- @@ juncao_quebra

-- @@ juncao_almoxarifado
          JOIN KELDA_MAT.ALMOXARIFADO A ON V.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO

-- @@ regra_classe
((V.TIPO_CLASSIFICACAO = 'CCO' AND :P_TENDAL = 1) OR (V.TIPO_CLASSIFICACAO = 'CSO' AND :P_DESOSSA = 1) OR (V.TIPO_CLASSIFICACAO = 'MIU' AND :P_MIUDO = 1) OR (V.TIPO_CLASSIFICACAO = 'SUB' AND :P_SUBPRODUTO = 1))

-- @@ regra_produto
V.CODIGO_PRODUTO = DECODE(:P_CODIGO_PRODUTO,0,V.CODIGO_PRODUTO,:P_CODIGO_PRODUTO)

-- @@ regras_g
{{regras_liberacao}}
           AND :P_TENDAL = 1

-- @@ regras_liberacao
           AND V.LIBERADO_ENTRADA = DECODE(:FILTRA_DATA_BASE, 1, V.LIBERADO_ENTRADA, 1)
           AND V.LIBERADO_SAIDA = DECODE(:FILTRA_DATA_BASE, 1, V.LIBERADO_SAIDA, 0)

-- @@ regras
           AND (TRUNC(SYSDATE) - TRUNC(V.DATA_PRODUCAO)) BETWEEN :P_DIA_ESTOQUE_INI AND :P_DIA_ESTOQUE_FIM
           AND ((:FILTRA_SIF = 1) AND (V.CODIGO_SIF IN (SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = 2)) OR (:FILTRA_SIF = 0))
           AND ((:FILTRA_PROD_BLOQ = 0) OR ((:FILTRA_PROD_BLOQ = 1) AND (V.BLOQUEADO = 0)) OR ((:FILTRA_PROD_BLOQ = 2) AND (V.BLOQUEADO = 1)))

-- @@ pecas
           /*P_EXPEDIDO(I)*/ AND V.EXPEDIDO = 0 /*P_EXPEDIDO(F)*/
           /*P_CANCELADO(I)*/ AND V.CANCELADO = 0 /*P_CANCELADO(F)*/
           /*P_CODIGO_EMPRESA(I)*/ AND A.CODIGO_EMPRESA = :P_CODIGO_EMPRESA /*P_CODIGO_EMPRESA(F)*/
           /*P_LINHA(I)*/ AND V.SEQUENCIAL_LINHA = :P_LINHA /*P_LINHA(F)*/
           /*P_CONTRATO(I)*/ AND V.ID_ORDEM_VENDA = :P_CONTRATO /*P_CONTRATO(F)*/
           /*SEM_CONTRATO(I)*/ AND V.ID_ORDEM_VENDA IS NULL /*SEM_CONTRATO(F)*/
           /*P_CAMARA(I)*/ AND {{camara}}.CODIGO_CAMARA = :P_CAMARA /*P_CAMARA(F)*/
           /*P_SEM_CAMARA(I)*/ AND V.ID_CAMARA IS NULL /*P_SEM_CAMARA(F)*/
{{peca_data}}
           /*P_DATA_EMBALAGEM(I)*/ AND V.DATA_ETIQUETA >= :P_DATA_EMBALAGEM_INI AND V.DATA_ETIQUETA < :P_DATA_EMBALAGEM_FIM + 1 /*P_DATA_EMBALAGEM(F)*/
           /*P_ALMOXARIFADO(I)*/ AND V.CODIGO_ALMOXARIFADO = :P_ALMOXARIFADO /*P_ALMOXARIFADO(F)*/
           /*P_LOTE_ABATE(I)*/ AND V.NUMERO_LOTE_ABATE IN (SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = 1) /*P_LOTE_ABATE(F)*/
           /*P_ESPECIE_MOVIMENTO(I)*/ AND V.ESPECIE_MOVIMENTO IN (SELECT CARACTER FROM KELDA.CLAUSULA_IN WHERE CHAVE = 3) /*P_ESPECIE_MOVIMENTO(F)*/
           /*P_MIX_PRODUTO(I)*/ AND V.SEQUENCIAL_PRODUTO IN (SELECT NUMERO FROM KELDA.CLAUSULA_IN WHERE CHAVE = 4) /*P_MIX_PRODUTO(F)*/
           /*P_ID_TIPO_CONSERVACAO(I)*/ AND V.ID_TIPO_CONSERVACAO = :P_ID_TIPO_CONSERVACAO /*P_ID_TIPO_CONSERVACAO(F)*/
           /*P_DISPONIVEL_VENDA(I)*/ AND NVL({{camara}}.NAO_DISPONIVEL_VENDA,0) = 0 /*P_DISPONIVEL_VENDA(F)*/
{{pecas_quebra}}

-- @@ pecas_quebra

-- @@ peca_data
{{peca_data_periodo}}

-- @@ peca_data_periodo
           /*P_DATA(I)*/ AND V.DATA_PRODUCAO >= :P_DATA_INICIAL AND V.DATA_PRODUCAO < :P_DATA_FINAL + 1 /*P_DATA(F)*/

-- @@ peca_data_detalhe
{{peca_data_periodo}}

-- @@ peca_data_base_g
           /*P_DATA_BASE(I)*/ AND (((V.DATA_MOVIMENTACAO_SAIDA > :DATA_BASE) OR (V.DATA_MOVIMENTACAO_SAIDA IS NULL)) AND (V.DATA_ETIQUETA <= :DATA_BASE)) /*P_DATA_BASE(F)*/

-- @@ detalhe
SELECT TMP.* FROM (
        SELECT /*+ ORDERED */ V.ID, V.PESO, V.NUMERO_CAIXA, V.DATA_PRODUCAO, USER USUARIO
{{origem_e}}
{{juncoes}}
         WHERE V.TIPO = 'E'
           AND {{regra_classe}}
           AND V.SEQUENCIAL_PRODUTO = :P_SEQUENCIAL_PRODUTO
{{regras}}
{{pecas}}
{{pecas_chave}}
{{enderecamento}}
         UNION ALL
        SELECT /*+ ORDERED */ V.ID, V.PESO, V.NUMERO_CAIXA, V.DATA_PRODUCAO, USER USUARIO
{{origem_g}}
{{juncoes}}
         WHERE V.TIPO = 'G'
{{regras_g}}
           AND V.SEQUENCIAL_PRODUTO = :P_SEQUENCIAL_PRODUTO
{{regras}}
{{pecas}}
{{peca_data_base_g}}
{{pecas_chave}}
{{enderecamento}}
       ) TMP
 ORDER BY TMP.DATA_PRODUCAO, TMP.NUMERO_CAIXA, TMP.ID

-- @@ pecas_chave

-- @@ enderecamento_analitico
           /*P_QUEBRA_ENDERECAMENTO(I)*/ AND V.ID_CAMARA IS NULL /*P_QUEBRA_ENDERECAMENTO(F)*/

-- @@ enderecamento_enderecado
           AND V.ID_CAMARA IS NOT NULL
