-- Stock by product line: one row per line and product. The details are keyed on the
-- row's line.

-- @@ colunas_quebra
TM.SEQUENCIAL_LINHA, TM.CODIGO_LINHA,
       TM.CODIGO_LINHA||' '||TM.DESCRICAO_LINHA DESCRICAO_LINHA,
       TM.DESCRICAO_LINHA DESC_LINHA,

-- @@ colunas_ramo
V.SEQUENCIAL_LINHA, LI.CODIGO_LINHA CODIGO_LINHA, LI.DESCRICAO DESCRICAO_LINHA,

-- @@ juncao_quebra
          JOIN KELDA_VEN.LINHA LI ON V.SEQUENCIAL_LINHA = LI.SEQUENCIAL_LINHA

-- @@ agrupamento
TM.SEQUENCIAL_LINHA, TM.CODIGO_LINHA, TM.DESCRICAO_LINHA, {{agrupamento_produto}}

-- @@ ordem_codigo
TM.CODIGO_LINHA, TO_NUMBER(TM.CODIGO_PRODUTO), TM.DESCRICAO_PRODUTO

-- @@ ordem_descricao
DESC_LINHA, TM.DESCRICAO_PRODUTO

-- @@ ordem_chave
SEQUENCIAL_LINHA, SEQUENCIAL_PRODUTO
