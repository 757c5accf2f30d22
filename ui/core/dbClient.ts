// The interface's side of the host's database commands: five operations with
// normalised errors, and transactions run one after another.

import type {
  HostArgList,
  HostCommand,
  HostResult,
  Row,
  SqlParam,
  SqlStatement,
} from "./hostCommands";
import { asError } from "./failure";
import { hostInvoker, type HostInvoker } from "./hostInvoker";
import { SerialQueue } from "./serialQueue";

export type { Row, SqlParam, SqlStatement } from "./hostCommands";

export class DatabaseClient {
  private readonly transactions = new SerialQueue();

  constructor(private readonly invoke: HostInvoker = hostInvoker) {}

  private async call<C extends HostCommand>(
    cmd: C,
    ...args: HostArgList<C>
  ): Promise<HostResult<C>> {
    try {
      return await this.invoke(cmd, ...args);
    } catch (reason) {
      throw asError(reason);
    }
  }

  async execAsync(sql: string): Promise<void> {
    await this.call("db_exec", { sql });
  }

  runAsync(sql: string, params: SqlParam[] = []): Promise<{ changes: number }> {
    return this.call("db_run", { sql, params });
  }

  /** Rows as the caller's SQL selects them. */
  async getAllAsync<T extends Row = Row>(sql: string, params: SqlParam[] = []): Promise<T[]> {
    return (await this.call("db_all", { sql, params })) as T[];
  }

  async getFirstAsync<T extends Row = Row>(
    sql: string,
    params: SqlParam[] = [],
  ): Promise<T | null> {
    return (await this.call("db_first", { sql, params })) as T | null;
  }

  /**
   * The statements in one host call: the host runs them in one write transaction,
   * all or nothing, and nothing else reads or writes between them.
   */
  transactionAsync(statements: SqlStatement[]): Promise<{ changes: number }[]> {
    // Queued with the begin-to-commit transactions: the host refuses to start one inside another.
    return this.transactions.run(() => this.call("db_transaction", { statements }));
  }

  /** Text naming this machine and the folder that holds the database. */
  installationAsync(): Promise<string> {
    return this.call("installation_id");
  }

  /** Begin, work, commit; on any failure roll back (silently) and re-raise the first error. */
  withTransactionAsync(work: () => Promise<unknown>): Promise<void> {
    return this.transactions.run(async () => {
      await this.call("db_begin");
      try {
        await work();
        await this.call("db_commit");
      } catch (error) {
        await this.call("db_rollback").catch(() => undefined);
        throw error;
      }
    });
  }
}
