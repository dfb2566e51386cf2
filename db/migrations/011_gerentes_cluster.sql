-- Several database servers (a Galera cluster): the rule that a company keeps at least one active
-- manager counts the other managers under row locks, which a second server does not see; two
-- managers demoted or deactivated on two servers at once would each count the other and both
-- pass. Every such change therefore also writes the company's row here, so that two of them
-- committed on two servers at once cannot both stand (the later one is refused, repeated, and then
-- counts what the first left).
CREATE TABLE IF NOT EXISTS GerentesEmpresa (
  CodEmpresa INT NOT NULL PRIMARY KEY,
  Alteracoes INT NOT NULL DEFAULT 0
) ENGINE = InnoDB;
