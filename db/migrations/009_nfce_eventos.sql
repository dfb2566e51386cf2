-- Cancellation of an authorised NFC-e and voiding of numbers never issued.
--
-- A note cancelled by the state's event service (110111) keeps the event's protocol, the
-- retEvento as received, when it was registered and the justification sent. A range of numbers
-- voided by the state (inutilização) is kept in InutilizacaoNfce with its answer (retInutNFe) and
-- who asked; the Nfce rows of the range that had a number taken and no note name it.
ALTER TABLE Nfce
  ADD COLUMN IF NOT EXISTS ProtocoloCancelamento     VARCHAR(20)  NULL AFTER CStat,
  ADD COLUMN IF NOT EXISTS EventoCancelamentoXml     MEDIUMTEXT   NULL AFTER ProtocoloCancelamento,
  ADD COLUMN IF NOT EXISTS DataCancelamento          DATETIME     NULL AFTER EventoCancelamentoXml,
  ADD COLUMN IF NOT EXISTS JustificativaCancelamento VARCHAR(255) NULL AFTER DataCancelamento,
  ADD COLUMN IF NOT EXISTS CodInutilizacao           INT          NULL AFTER JustificativaCancelamento;

CREATE TABLE IF NOT EXISTS InutilizacaoNfce (
  Codigo        INT          NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CodEmpresa    INT          NOT NULL,
  Serie         SMALLINT     NOT NULL,
  NumeroInicial INT          NOT NULL,
  NumeroFinal   INT          NOT NULL,
  Justificativa VARCHAR(255) NOT NULL,
  Protocolo     VARCHAR(20)  NOT NULL,
  RetornoXml    MEDIUMTEXT   NOT NULL,
  DataHora      DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  Usuario       INT          NOT NULL,
  KEY ix_Inutilizacao_Faixa (CodEmpresa, Serie, NumeroInicial),
  CONSTRAINT ck_Inutilizacao_Faixa CHECK (NumeroInicial >= 1 AND NumeroFinal >= NumeroInicial),
  CONSTRAINT fk_Inutilizacao_Empresa FOREIGN KEY (CodEmpresa) REFERENCES Empresa (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
