-- Stock by packing date and production date: one row per line, production day, packing
-- day and product; the details are keyed on all three.

-- @@ colunas_quebra
TM.SEQUENCIAL_LINHA, TM.DATA_PRODUCAO, TM.DATA_ETIQUETA, TM.CODIGO_LINHA,
       TM.CODIGO_LINHA||' '||TM.DESCRICAO_LINHA DESCRICAO_LINHA,

-- @@ colunas_ramo
V.SEQUENCIAL_LINHA, LI.CODIGO_LINHA CODIGO_LINHA, LI.DESCRICAO DESCRICAO_LINHA,
               TRUNC(V.DATA_PRODUCAO) DATA_PRODUCAO, TRUNC(V.DATA_ETIQUETA) DATA_ETIQUETA,

-- @@ juncao_quebra
          JOIN KELDA_VEN.LINHA LI ON V.SEQUENCIAL_LINHA = LI.SEQUENCIAL_LINHA

-- @@ agrupamento
TM.DATA_PRODUCAO, TM.DATA_ETIQUETA, TM.SEQUENCIAL_LINHA, TM.CODIGO_LINHA, TM.DESCRICAO_LINHA, {{agrupamento_produto}}

-- @@ ordem_codigo
CODIGO_LINHA, TO_NUMBER(CODIGO_PRODUTO),CODIGO_PRODUTO, TM.DATA_PRODUCAO

-- @@ ordem_descricao
TM.DESCRICAO_LINHA, TM.DESCRICAO_PRODUTO, TM.DATA_PRODUCAO

-- @@ peca_data_detalhe
           /*P_DATA(I)*/ AND TRUNC(V.DATA_PRODUCAO) = :P_DATA /*P_DATA(F)*/

-- @@ pecas_chave
           /*P_DATA_ETIQUETA(I)*/ AND TRUNC(V.DATA_ETIQUETA) = :P_DATA_ETIQUETA /*P_DATA_ETIQUETA(F)*/
