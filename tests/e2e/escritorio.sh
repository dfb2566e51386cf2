#!/usr/bin/env bash
# The back office on a store's desktop: the real program under Xvfb (1024 × 768) with a window
# manager (openbox), in Brazilian Portuguese, against the test run's server (database "lumetra"),
# driven only by key presses and mouse clicks (xdotool) as an operator would. Every message box is
# answered with a key (Enter, space, Tab), and after each the program must still be running:
#   - the cashier presses a manager's button and a manager's menu entry ("Este login não tem
#     permissão!"), then types a withdrawal amount that is not a number at the till (the withdrawal
#     screen stays open);
#   - the manager saves on every screen whose save shows a message (staff, users, suppliers, products
#     with their first packaging, packagings, payables, receivables), meeting the validation messages
#     on the way, and each row is looked up in the database;
#   - the manager exports each of the five reports to PDF, XLSX, XLS and CSV through the save dialog,
#     and each file is read back with a reader of its own (pdftotext, openpyxl, Spreadsheet::ParseExcel,
#     the text of the CSV).
#   escritorio.sh PROGRAMA FONTES     (environment: VAREKO_TESTE_* of scripts/test.sh)
# Screenshots stay in $VAREKO_E2E_FOTOS when set (else they go with the temporary folder).
set -euo pipefail
prog=$1; fontes=$2
. "$(dirname "$0")/comum.sh"
tela_propria 1024x768
banco_demo
instalar
# The operator's documents folder, where the save dialog of the exports starts: the exported files
# stay with the screenshots.
saida="$fotos/exportados"; mkdir -p "$saida" "$XDG_CONFIG_HOME"
echo "XDG_DOCUMENTS_DIR=\"$saida\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"

# --- what the reports read: today a closed register with one sale, a cancelled sale; register 2 is
# open for the cashier ---------------------------------------------------------------------------------
arroz=7891000100011
sql "INSERT INTO MovimentoCaixa (CodEmpresa, CaixaID, CodFunc, DataHoraMovimento, ValorInicial, DataFechamento,
                                 Dinheiro, Sangria, Troco, ValorFinal)
     VALUES (1, 1, 1, NOW(), 100, NOW(), 150, 50, 24.51, 175.49);
     SET @mov = LAST_INSERT_ID();
     INSERT INTO PedidoVenda (CodEmpresa, Data, Vendedor, CaixaID, MovimentoID, Estatus, TotalPedido, Dinheiro,
                              DataFechamento, UltimoItem)
     VALUES (1, NOW(), 2, 1, @mov, 'FECHADO', 51.74, 51.74, NOW(), 1);
     INSERT INTO ItemPedidoVenda (CodEmpresa, CodPedido, CodItem, Produto, CodBarras, Quantidade, QuantTela,
                                  ValorUnitario, Desconto, Total)
     SELECT 1, LAST_INSERT_ID(), 1, e.Produto, e.CodigoBarras, 2, 2, 25.87, 0, 51.74
       FROM ProdutoEmbalagem e WHERE e.CodEmpresa = 1 AND e.CodigoBarras = '$arroz';
     INSERT INTO PedidoVenda (CodEmpresa, Data, Vendedor, CaixaID, MovimentoID, Estatus, DataCancelamento,
                              OperadorCancelamento, MotivoCancelamento)
     VALUES (1, NOW(), 2, 1, @mov, 'CANCELADO', NOW(), 1, 'CLIENTE DESISTIU');
     INSERT INTO MovimentoCaixa (CodEmpresa, CaixaID, CodFunc, DataHoraMovimento, ValorInicial)
     VALUES (1, 2, 2, NOW(), 50)"
arroz_nome=$(sql "SELECT p.Descricao FROM ProdutoEmbalagem e JOIN Produto p ON p.Codigo = e.Produto
                   WHERE e.CodEmpresa = 1 AND e.CodigoBarras = '$arroz'")

# A screen titled $1 opened from the main window; prints its id.
tela() { local id; id=$(janela "^$1\$"); focar "$id"; echo "$id"; }
# Escape closes the screen with id $1 (named $2), and the main window is back.
fechar() { focar "$1"; tecla Escape; fechou "$1" "$2"; programa_vivo "depois de fechar \"$2\""; }

# --- the cashier: the manager's entries are refused, the program goes on -------------------------------
iniciar
entrar caixa "$VAREKO_TESTE_SENHA_CAIXA"
principal=$(janela "Sistema de Controle Ger")
programa_vivo; foto caixa-principal
botao Fornecedor
mensagem Vareko sem-permissao-botao
menu 5 0 menu-contas-pagar-caixa
mensagem Vareko sem-permissao-menu space
# The till, F5: a withdrawal with the manager's consent, whose amount is not a number.
botao Venda
pdv=$(tela "TELA - PDV")
tecla F5
id=$(janela "^Login Gerencial\$")
focar "$id"
digitar gerente; tecla Return
digitar "$VAREKO_TESTE_SENHA_GERENTE"; tecla Return
digitar "RECOLHIMENTO"; tecla Return Return
fechou "$id" "Login Gerencial"
sangria=$(tela Sangria)
tecla Return # "Novo"
digitar 2; tecla Return
digitar "COFRE"; tecla Return
digitar "cinquenta"; tecla Return
mensagem Vareko sangria-valor-invalido
aberta "$sangria" Sangria
fechar "$sangria" Sangria
focar "$pdv"; tecla F10
fechou "$pdv" "TELA - PDV"
programa_vivo
[[ $(sql "SELECT COUNT(*) FROM Sangria") == 0 ]] || falha "uma sangria foi gravada"
encerrar

# --- the manager's registers ----------------------------------------------------------------------------
iniciar
entrar gerente "$VAREKO_TESTE_SENHA_GERENTE"
principal=$(janela "Sistema de Controle Ger")

# Staff: a save without a hiring date is refused and the typing stays; with it, the row is stored;
# then a change of the same row.
botao Funcionarios
t=$(tela "Cadastro de Funcionário")
clicar "$t" 342 541 # "Novo"
digitar "JOANA PEREIRA"
clicar "$t" 660 541 # "Salvar"
mensagem Vareko funcionario-sem-admissao
aberta "$t" "Cadastro de Funcionário"
clicar "$t" 141 23   # tab "Documentos"
clicar "$t" 531 72   # "CPF *"
digitar "123.456.789-09"
clicar "$t" 76 160   # "Data Admissão *"
tecla Home; digitar "01022024"
foto funcionario-preenchido
clicar "$t" 660 541
mensagem "Pedido de Venda" funcionario-gravado
esperar "SELECT CONCAT_WS(' ', CPF, DATE(DataAdmissao)) FROM Vendedor WHERE Nome = 'JOANA PEREIRA'" \
  "123.456.789-09 2024-02-01" "funcionário novo"
clicar "$t" 448 541 # "Alterar": the search finds her, then the name changes
clicar "$t" 432 72
digitar "JOANA"
clicar "$t" 360 116
tecla ctrl+a; digitar "JOANA PEREIRA LIMA"
clicar "$t" 660 541
mensagem "Pedido de Venda" funcionario-alterado
esperar "SELECT COUNT(*) FROM Vendedor WHERE Nome = 'JOANA PEREIRA LIMA' AND CPF = '123.456.789-09'" 1 \
  "funcionário alterado"
fechar "$t" "Cadastro de Funcionário"

# Users: without a kind the save is refused; as a cashier it is stored.
botao Usuario
t=$(tela "Usuário")
clicar "$t" 342 451 # "Novo"
digitar "joana"; tecla Tab; digitar "senha-da-joana"
clicar "$t" 660 451
mensagem Vareko usuario-sem-tipo space
aberta "$t" "Usuário"
clicar "$t" 590 139 # "Caixa"
clicar "$t" 660 451
mensagem Vareko usuario-gravado
esperar "SELECT CONCAT_WS(' ', Gerente, TCaixa) FROM Usuario WHERE Nome = 'joana'" "0 1" "usuário novo"
fechar "$t" "Usuário"

# Suppliers.
botao Fornecedor
t=$(tela "Cadastro de Fornecedores")
clicar "$t" 283 553 # "Novo"
digitar "MERCEARIA DO BAIRRO LTDA"
clicar "$t" 144 25  # tab "Dados Gerais"
clicar "$t" 141 73  # "Cnpj *"
digitar "11.444.777/0001-61"; tecla Return
clicar "$t" 495 553 # "Salvar": another supplier's CNPJ is refused, the change stays open
mensagem Vareko fornecedor-cnpj-repetido
aberta "$t" "Cadastro de Fornecedores"
tecla ctrl+a; digitar "12.345.678/0001-95"; tecla Return
clicar "$t" 495 553 # "Salvar"
mensagem Vareko fornecedor-gravado
esperar "SELECT Cnpj FROM Fornecedor WHERE Razao = 'MERCEARIA DO BAIRRO LTDA'" "12.345.678/0001-95" "fornecedor novo"
fechar "$t" "Cadastro de Fornecedores"

# Products: a new product, then its packaging screen opens by itself.
botao Produtos
t=$(tela "Cadastro de Produtos")
clicar "$t" 313 652 # "Novo"
digitar "CAFE TORRADO 500G"
clicar "$t" 166 25  # tab "Fornecedor e Gerais"
clicar "$t" 287 74  # "Fornecedor"
digitar 1
clicar "$t" 545 652 # "Salvar"
mensagem Vareko produto-gravado
esperar "SELECT COUNT(*) FROM Produto WHERE Descricao = 'CAFE TORRADO 500G' AND CodFornec = 1" 1 "produto novo"
e=$(tela "Cadastro de Embalagem")
clicar "$e" 60 321 # "Novo"
digitar 7890000000017
clicar "$e" 378 321 # "Salvar"
mensagem Vareko embalagem-gravada
esperar "SELECT COUNT(*) FROM ProdutoEmbalagem WHERE CodigoBarras = '7890000000017'" 1 "embalagem nova"
fechar "$e" "Cadastro de Embalagem"
fechar "$t" "Cadastro de Produtos"

# Packagings: a barcode already in use is refused, a new one stored.
botao Embalagem
t=$(tela "Cadastro de Embalagem")
clicar "$t" 60 321 # "Novo"
digitar "$arroz"
clicar "$t" 378 321 # "Salvar"
mensagem Vareko embalagem-repetida
aberta "$t" "Cadastro de Embalagem"
[[ $(sql "SELECT COUNT(*) FROM ProdutoEmbalagem WHERE CodigoBarras = '$arroz'") == 1 ]] ||
  falha "código de barras repetido gravado"
clicar "$t" 60 321
digitar 7890000000024
clicar "$t" 378 321
mensagem Vareko embalagem-nova
esperar "SELECT COUNT(*) FROM ProdutoEmbalagem WHERE CodigoBarras = '7890000000024'" 1 "segunda embalagem"
fechar "$t" "Cadastro de Embalagem"

# Payables: an amount that is not a number is refused when leaving it, then 2500 is stored.
menu 5 0 menu-contas-pagar
t=$(tela "Cadastro de Contas à Pagar")
clicar "$t" 50 578 # "Novo"
digitar "ALUGUEL DA LOJA"; tecla Return Return
tecla Home; digitar "05012027"; tecla Return   # "Vencimento"
digitar 1; tecla Return
digitar "dois mil"; tecla Return
mensagem Vareko pagar-valor-invalido
aberta "$t" "Cadastro de Contas à Pagar"
tecla ctrl+a; digitar 2500; tecla Return
clicar "$t" 302 578 # "Salvar"
mensagem Vareko pagar-gravado
esperar "SELECT CONCAT_WS(' ', Parcela, ValoraPagar) FROM ContasPagar WHERE Descricao = 'ALUGUEL DA LOJA'" \
  "1 2500.0000" "conta a pagar"
fechar "$t" "Cadastro de Contas à Pagar"

# Receivables.
menu 5 1 menu-contas-receber
t=$(tela "Cadastro de Contas à Receber")
clicar "$t" 50 538 # "Novo"
digitar "VENDA A PRAZO"; tecla Return Return
tecla Home; digitar "10012027"   # "Vencimento"
clicar "$t" 521 185 # "Valor à Receber"
digitar "150,75"
clicar "$t" 302 538 # "Salvar"
mensagem Vareko receber-gravado
esperar "SELECT Valorareceber FROM ContasReceber WHERE Descricao = 'VENDA A PRAZO'" "150.7500" "conta a receber"
fechar "$t" "Cadastro de Contas à Receber"

# --- the reports, each exported to every format ---------------------------------------------------------
# The preview titled $1 (not the window $2 of the same title) shows; prints its id.
previa() {
  local id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "${2:-x}" | tail -1 || true)
    [[ -n $id ]] && { focar "$id"; echo "$id"; return 0; }
    sleep 0.1
  done
  falha "a visualização \"$1\" não apareceu"
}
# "Exportar" of the preview $1, the menu entry numbered $2 (PDF, XLSX, XLS, CSV), into the file $3 of
# the documents folder, whose name replaces the one the save dialog offers; the file must be there
# once the dialog and the progress have gone.
exportar() { # exportar PREVIA ENTRADA ARQUIVO
  local d i
  focar "$1"
  clicar "$1" 274 13
  for ((i = 0; i <= $2; i++)); do tecla Down; done
  tecla Return
  d=$(janela "^Exportar\$")
  focar "$d"
  tecla ctrl+a; digitar "$(basename "$3")"; foto "exportar-$(basename "$3")"
  tecla Return
  fechou "$d" "Exportar"
  for _ in $(seq 1 100); do [[ -s $3 ]] && break; sleep 0.1; done
  [[ -s $3 ]] || falha "o arquivo $3 não foi gravado"
  programa_vivo "depois de exportar $3"
  # A message telling where the file went, when there is one, closes with Enter. The progress
  # (titled "Vareko" as well) goes as soon as the file is in place; a window of that title still
  # there after a second is the message.
  local m=
  for _ in $(seq 1 10); do
    m=$(xdotool search --onlyvisible --name '^Vareko$' 2>/dev/null | tail -1 || true)
    [[ -z $m ]] && break
    sleep 0.1
  done
  if [[ -n $m ]]; then
    focar "$m"; foto "exportado-$(basename "$3")"; tecla Return; fechou "$m" Vareko
    programa_vivo "depois da mensagem da exportação de $3"
  fi
}
todos_formatos() { # todos_formatos PREVIA NOME
  exportar "$1" 0 "$saida/$2.pdf"
  exportar "$1" 1 "$saida/$2.xlsx"
  exportar "$1" 2 "$saida/$2.xls"
  exportar "$1" 3 "$saida/$2.csv"
}
# A report screen with a register list: the first register, then "Confirmar" (turno.sh).
com_caixa() { tecla shift+Tab shift+Tab Down Return; tecla Return; }

menu 3 1 menu-rel-vendas
t=$(tela "Relatório de Vendas"); com_caixa
p=$(previa "Relatório de Vendas" "$t"); foto rel-vendas
todos_formatos "$p" vendas
fechar "$p" "Relatório de Vendas (visualização)"; fechar "$t" "Relatório de Vendas"

menu 3 2 menu-rel-fechamento
t=$(tela "Relatório de Fechamento"); com_caixa
p=$(previa "Relatório de Fechamento de Caixa" "$t"); foto rel-fechamento
todos_formatos "$p" fechamento
fechar "$p" "Relatório de Fechamento de Caixa"; fechar "$t" "Relatório de Fechamento"

menu 3 0 menu-rel-abc
t=$(tela "Relatório Curva ABC"); clicar "$t" 327 109 # "Confirmar"
p=$(previa "Relatório Curva ABC" "$t"); foto rel-abc
todos_formatos "$p" abc
fechar "$p" "Relatório Curva ABC (visualização)"; fechar "$t" "Relatório Curva ABC"

menu 3 4 menu-rel-cancelados
t=$(tela "Relatório de Cancelados"); clicar "$t" 327 109
p=$(previa "Relatório de Cancelados" "$t"); foto rel-cancelados
todos_formatos "$p" cancelados
fechar "$p" "Relatório de Cancelados (visualização)"; fechar "$t" "Relatório de Cancelados"

menu 3 3 menu-rel-estoque
p=$(previa "RELATÓRIO DE ESTOQUE"); foto rel-estoque
todos_formatos "$p" estoque
fechar "$p" "RELATÓRIO DE ESTOQUE"
encerrar

# --- the exported files, read back ----------------------------------------------------------------------
# Each file becomes lines "row<TAB>column<TAB>text" (numbers as the reader gives them); a PDF becomes
# its text.
celulas() { # celulas ARQUIVO
  case $1 in
    *.xlsx) /usr/bin/python3 - "$1" <<'PY' ;;
import sys, openpyxl
for ws in openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets:
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if isinstance(v, float) and v.is_integer(): v = int(v)
            if v is not None and str(v).strip():
                print(f"{c.row}\t{c.column}\t{str(v).strip()}")
PY
    *.xls) perl -MSpreadsheet::ParseExcel -CS -e '
      my $l = Spreadsheet::ParseExcel->new->parse($ARGV[0]) or die Spreadsheet::ParseExcel->new->error();
      for my $f ($l->worksheets) {
        my ($r0, $r1) = $f->row_range; my ($c0, $c1) = $f->col_range;
        for my $r ($r0 .. $r1) { for my $c ($c0 .. $c1) {
          my $x = $f->get_cell($r, $c) or next; my $v = $x->type eq "Numeric" ? $x->unformatted : $x->value; $v =~ s/^\s+|\s+$//g; next unless length $v;
          printf "%d\t%d\t%s\n", $r + 1, $c + 1, $v; } } }' "$1" ;;
    *.csv) iconv -f WINDOWS-1252 -t UTF-8 "$1" |
      awk -F';' '{ sub(/\r$/, ""); for (i = 1; i <= NF; i++) { v = $i; gsub(/^"|"$/, "", v); gsub(/^ +| +$/, "", v); if (v != "") printf "%d\t%d\t%s\n", NR, i, v } }' ;;
    *.pdf) pdftotext -layout "$1" - ;;
  esac
}
# The file holds each of the texts.
tem() { # tem ARQUIVO TEXTO...
  local a=$1 conteudo; shift
  conteudo=$(celulas "$a") || falha "$(basename "$a") ilegível"
  [[ -n $conteudo ]] || falha "$(basename "$a") vazio"
  for t in "$@"; do grep -qF -- "$t" <<<"$conteudo" || falha "$(basename "$a") não tem \"$t\":
$conteudo"; done
}
# In the grid of the file, the title $2 stands above its values: on the first row below it with a
# value matching $3 in its column or a neighbouring one, there is one in its own column.
acima() { # acima ARQUIVO TITULO EXPRESSAO
  celulas "$1" | LC_ALL=C awk -F'\t' -v t="$2" -v e="$3" '
    $3 == t && !l { l = $1; c = $2; next }
    l && $1 > l && $2 >= c - 1 && $2 <= c + 1 && $3 ~ e { if (!r) r = $1; if ($1 == r && $2 == c) ok = 1 }
    END { exit !ok }' ||
    falha "$(basename "$1"): \"$2\" não está sobre os seus valores:
$(celulas "$1")"
}
for f in pdf xlsx xls csv; do
  tem "$saida/vendas.$f" "Venda:" "Total das Vendas" "$arroz" "$arroz_nome"
  tem "$saida/fechamento.$f" "Relatório de Fechamento de Caixa" "Dinheiro" "CAIXA 01"
  tem "$saida/abc.$f" "Relatório Curva ABC" "Classe" "$arroz_nome"
  tem "$saida/cancelados.$f" "Relatório de Cancelados" "CLIENTE DESISTIU"
  tem "$saida/estoque.$f" "RELATÓRIO DE ESTOQUE" "TOTAL SALDO" "$arroz_nome"
done
# Money: Brazilian notation where a person reads it, numbers in the spreadsheets.
tem "$saida/vendas.pdf" "51,74"
tem "$saida/vendas.csv" "51,74"
tem "$saida/vendas.xlsx" "51.74"
tem "$saida/vendas.xls" "51.74"
for f in xlsx xls csv; do
  acima "$saida/abc.$f" "Classe" '^[ABC]$'
  acima "$saida/estoque.$f" "SALDO ESTOQUE" '^[0-9.,]+$'
done
# The stock's total stands in its column too: the number on the row of "TOTAL SALDO" or the next.
for f in xlsx xls csv; do
  celulas "$saida/estoque.$f" | LC_ALL=C awk -F'\t' '
    $3 == "SALDO ESTOQUE" { c = $2 }
    $3 == "TOTAL SALDO" { r = $1; next }
    r && !achou && $1 <= r + 1 && $3 ~ /^-?[0-9.,]+$/ { achou = 1; ok = $2 == c }
    END { exit !ok }' ||
    falha "estoque.$f: o TOTAL SALDO não está na coluna do saldo:
$(celulas "$saida/estoque.$f")"
done
echo "escritorio ok ($passo fotos)"
