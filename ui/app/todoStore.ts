// The one object through which the views read and change data. It opens the
// database, keeps the materialised state, turns each action into a domain
// operation and a reload, keeps "today" current, holds the single toast, and
// owns the reminder scheduler and the sync runner. Actions never throw: they
// resolve false (or nothing) and show the failure in the toast.
import type { Change, EntityKind } from "../core/change";
import type { ChangeLog } from "../core/changeLog";
import { openLocalDatabase } from "../core/localDatabase";
import { failureMessage } from "../core/failure";
import { SerialQueue } from "../core/serialQueue";
import { localDateKey } from "../dates";
import type { DateKey, DueValue } from "../dates/types";
import { hostSyncRunner } from "../sync/hostSyncRunner";
import { ChangeBatch } from "../domain/changeBatch";
import type { DomainService } from "../domain/domainService";
import { emptyState, type State } from "../domain/entities";
import {
  bindOperations,
  type BoundOperations,
  type OperationArgs,
  type OperationName,
} from "../domain/operations";
import type { NewPageOptions, PagePatch } from "../domain/pageOperations";
import { aheadState, sameRecords } from "./aheadState";
import { type ReminderScheduler, type SyncRunner, type SyncRunnerFactory } from "./collaborators";
import { DayTimer } from "./dayTimer";
import { hostReminderScheduler } from "./hostReminders";
import { restoreBackup, writeBackup } from "./backup";
import { openDatabase, unreadableMessage, type OpenedDatabase } from "./openDatabase";
import { quickAddTask, type QuickAddOverrides } from "./quickAddTask";
import { undoStep, writeUndo, type UndoStep } from "./undo";
import { watchWindow } from "./windowEvents";

/** How long a message that notify shows stays in the toast. */
export const NOTIFY_MS = 3000;
/** A toast that offers something to do stays longer. */
export const ACTION_TOAST_MS = 6000;
/** How many actions Ctrl+Z can walk back. */
const UNDO_DEPTH = 50;

/** What the toast offers beside its text. */
export type ToastAction = { kind: "undo" } | { kind: "project"; id: string; name: string };

export interface TodoFields {
  /** True once the database is open and the first state is loaded; never goes back. */
  ready: boolean;
  state: State;
  today: DateKey;
  syncing: boolean;
  /** The toast. */
  message: string | null;
  toastAction: ToastAction | null;
  log: ChangeLog | null;
  /** When the last sync run of this session succeeded. */
  syncedAt: Date | null;
}

export interface UpdatePageOptions {
  /** Gets the failure's message; returning true keeps it out of the toast. */
  onError?: (message: string) => unknown;
  /**
   * Called once the state holding the write is published, before anything is drawn from
   * it: what the caller shows about the save then draws with the page in one go.
   */
  onSaved?: () => void;
}

/** Actions that run one domain operation and resolve whether it was written. */
const CHECKED_ACTIONS = {
  addProject: "addProject",
  updateProject: "updateProject",
  renameProject: "renameProject",
  moveProject: "moveProject",
  addSection: "addSection",
  renameSection: "renameSection",
  movePage: "movePage",
  setPageHome: "setPageHome",
  linkPage: "linkPage",
  unlinkPage: "unlinkPage",
  importTasks: "importTasks",
} as const satisfies Record<string, OperationName>;

/** Operations the toast and Ctrl+Z can undo, by the kind of record their first argument names. */
const UNDOABLE: Partial<Record<OperationName, EntityKind>> = {
  completeTask: "task",
  uncompleteTask: "task",
  editTask: "task",
  deleteTask: "task",
  moveProject: "project",
  placeProject: "project",
  setProjectArchived: "project",
  deleteProject: "project",
  deleteSection: "section",
  movePage: "page",
  deletePage: "page",
};

/** Actions that run one domain operation and resolve nothing: the toast tells of a failure. */
const PLAIN_ACTIONS = {
  uncomplete: "uncompleteTask",
  edit: "editTask",
  remove: "deleteTask",
  placeProject: "placeProject",
  setProjectFavorite: "setProjectFavorite",
  setProjectArchived: "setProjectArchived",
  deleteProject: "deleteProject",
  deleteSection: "deleteSection",
  deletePage: "deletePage",
} as const satisfies Record<string, OperationName>;

type OperationActions = {
  [A in keyof typeof CHECKED_ACTIONS]: (
    ...args: OperationArgs<(typeof CHECKED_ACTIONS)[A]>
  ) => Promise<boolean>;
} & {
  [A in keyof typeof PLAIN_ACTIONS]: (
    ...args: OperationArgs<(typeof PLAIN_ACTIONS)[A]>
  ) => Promise<void>;
};

export interface TodoActions extends OperationActions {
  quickAdd(
    text: string,
    projectId?: string | null,
    sectionId?: string | null,
    dueOverride?: DueValue | null,
    overrides?: QuickAddOverrides,
    description?: string,
  ): Promise<boolean>;
  complete(taskId: string): Promise<void>;
  /** The new page's id, or null on failure. */
  addPage(
    projectId: string | null,
    title?: string,
    options?: NewPageOptions,
  ): Promise<string | null>;
  updatePage(id: string, patch: PagePatch, options?: UpdatePageOptions): Promise<boolean>;
  /** The backup file's bytes, or null on failure. */
  backup(): Promise<Uint8Array | null>;
  /** How many changes the backup added, or null when it was refused. */
  restore(bytes: Uint8Array): Promise<number | null>;
  sync(manual?: boolean): Promise<void>;
  fullResync(): Promise<void>;
  dismissMessage(): void;
  /** Shows the text, and clears it after a while unless something replaced it. */
  notify(text: string, action?: ToastAction): void;
  /** Puts back what the latest undoable action changed; resolves whether it did. */
  undo(): Promise<boolean>;
}

/** The state and the actions in one object, for the hook being retired. */
export type TodoStoreView = TodoFields & TodoActions;

export interface TodoStoreOptions {
  openLog?: () => Promise<ChangeLog>;
  reminders?: ReminderScheduler;
  createSyncRunner?: SyncRunnerFactory;
  now?: () => Date;
  newId?: () => string;
}

type Outcome<T> = { ok: true; value: T } | { ok: false };

const FAILED: Outcome<never> = { ok: false };

/** A throwing callback counts as not having handled the message. */
function handledBy(onError: UpdatePageOptions["onError"], message: string): boolean {
  try {
    return Boolean(onError?.(message));
  } catch {
    return false;
  }
}

export class TodoStore {
  readonly #now: () => Date;
  readonly #newId: () => string;
  readonly #openLog: () => Promise<ChangeLog>;
  readonly #reminders: ReminderScheduler;
  readonly #reminderQueue = new SerialQueue();
  readonly #sync: SyncRunner;
  readonly #dayTimer: DayTimer;
  readonly #listeners = new Set<() => void>();
  #fields: TodoFields;
  /** Made once: components may hold on to it. */
  readonly actions: TodoActions;
  #openingStarted = false;
  /** Open but not loaded yet: the provider went away before the first load. */
  #prepared: OpenedDatabase | null = null;
  #opened: OpenedDatabase | null = null;
  /** The operations the toast can undo, each drawing its changes before they are stored. */
  #drawingOperations: BoundOperations | null = null;
  /** The fold of the log that the state shown stands for; null while a drawn batch is unstored. */
  #folded: State | null = null;
  /** The state drawn ahead of the log and the changes it holds, until the log's fold is loaded. */
  #drawn: { state: State; changes: readonly Change[] } | null = null;
  #mounted = false;
  #unwatchWindow: () => void = () => undefined;
  #fullResync = false;
  /** Counts every change of the toast, so a notice clears only its own text. */
  #messageVersion = 0;
  /** The last automatic sync failure shown, so that it is not shown again. */
  #automaticFailure: string | null = null;
  /** The undoable actions of this session, newest last. */
  readonly #undoSteps: UndoStep[] = [];
  /** Undoable actions drawn but not stored yet: an undo waits for them to take their step. */
  readonly #unstored = new Set<Promise<unknown>>();

  constructor(options: TodoStoreOptions = {}) {
    this.#now = options.now ?? (() => new Date());
    this.#newId = options.newId ?? (() => crypto.randomUUID());
    this.#openLog = options.openLog ?? (() => openLocalDatabase());
    this.#reminders = options.reminders ?? hostReminderScheduler();
    this.#sync = (options.createSyncRunner ?? hostSyncRunner())({
      opened: () => this.#opened && { log: this.#opened.log, clock: this.#opened.clock },
      takeFullResync: () => {
        const wanted = this.#fullResync;
        this.#fullResync = false;
        return wanted;
      },
      setSyncing: (syncing) => this.#update({ syncing }),
      setMessage: (message) => this.#showMessage(message),
      synced: () => {
        this.#automaticFailure = null;
        this.#showMessage(null);
        this.#update({ syncedAt: this.#now() });
      },
      failed: (message, manual) => {
        // An automatic run that keeps failing the same way says so once, briefly.
        if (manual) this.#showMessage(message);
        else if (message !== this.#automaticFailure) this.actions.notify(message);
        this.#automaticFailure = manual ? null : message;
      },
      reload: () => this.#reload(),
    });
    this.#dayTimer = new DayTimer(() => this.#onNewDay(), this.#now);
    this.#fields = {
      ready: false,
      state: emptyState(),
      today: localDateKey(this.#now()),
      syncing: false,
      message: null,
      toastAction: null,
      log: null,
      syncedAt: null,
    };
    this.actions = this.#actions();
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  /** The same object until something visible changes. */
  readonly getSnapshot = (): TodoFields => this.#fields;

  /** Starts the store (opening the database the first time); returns the stop. */
  mount(): () => void {
    this.#mounted = true;
    this.#unwatchWindow = watchWindow({
      onFocus: () => this.#onFocus(),
      onVisible: () => this.#reminders.reconcile(),
    });
    this.#dayTimer.restart();
    if (!this.#openingStarted) {
      this.#openingStarted = true;
      void this.#open();
    } else if (this.#prepared !== null) void this.#finishOpening(this.#prepared);
    return () => this.#unmount();
  }

  #unmount(): void {
    this.#mounted = false;
    this.#unwatchWindow();
    this.#dayTimer.stop();
    this.#reminders.stop();
    this.#sync.cancel();
  }

  async #open(): Promise<void> {
    try {
      this.#prepared = await openDatabase({
        openLog: this.#openLog,
        newId: this.#newId,
        now: this.#now,
      });
    } catch (error) {
      this.#showMessage(failureMessage(error, "Failed to open the local database"));
      return;
    }
    if (this.#mounted) await this.#finishOpening(this.#prepared);
  }

  async #finishOpening(opened: OpenedDatabase): Promise<void> {
    this.#prepared = null;
    try {
      await this.#load(opened);
    } catch (error) {
      this.#showMessage(failureMessage(error, "Failed to open the local database"));
      return;
    }
    this.#opened = opened;
    this.#drawingOperations = bindOperations({
      state: () => opened.domain.state(),
      newId: this.#newId,
      timestamp: () => this.#now().toISOString(),
      batch: () => new ChangeBatch(opened.clock),
      append: async (changes) =>
        this.#appendDrawn(opened.domain, await opened.domain.state(), changes),
    });
    this.#update({ ready: true, log: opened.log });
    const firstSync = this.#sync.runNow(false);
    // Said once, after the first sync, whose outcome would otherwise replace it at once.
    if (opened.unreadable > 0) {
      void firstSync.then(() => this.#showMessage(unreadableMessage(opened.unreadable)));
    }
  }

  async #reload(): Promise<void> {
    if (this.#opened !== null) await this.#load(this.#opened);
  }

  async #load(opened: OpenedDatabase, published?: () => void): Promise<void> {
    const state = await opened.domain.state();
    // A drawn state the fold agrees with stays: drawing the same records again costs a frame.
    const drawn = this.#drawn;
    const kept =
      drawn !== null &&
      this.#fields.state === drawn.state &&
      sameRecords(state, drawn.state, drawn.changes);
    this.#drawn = null;
    this.#folded = state;
    this.#update({ state: kept ? drawn.state : state, today: localDateKey(this.#now()) });
    try {
      published?.();
    } catch {
      // What a caller draws about its write must not turn the write into a failure.
    }
    // The state handed over is the latest when the queued step runs.
    this.#reminderQueue.run(() => this.#reminders.apply(this.#fields.state)).catch(() => undefined);
  }

  async #perform<T>(
    operation: (domain: DomainService) => Promise<T>,
    { onError, onSaved }: UpdatePageOptions = {},
  ): Promise<Outcome<T>> {
    const opened = this.#opened;
    if (opened === null) return FAILED;
    try {
      const value = await operation(opened.domain);
      // A failing reload reports false although the changes were written.
      await this.#load(opened, onSaved);
      this.#sync.trigger();
      return { ok: true, value };
    } catch (error) {
      const message = failureMessage(error, "Something went wrong");
      if (!handledBy(onError, message)) this.#showMessage(message);
      return FAILED;
    }
  }

  /**
   * Runs the operation, its changes drawn before they are stored, and offers to undo what it
   * changed in the named record.
   */
  async #performUndoable<T>(
    kind: EntityKind,
    id: string,
    operation: (operations: BoundOperations) => Promise<T>,
    label?: string,
  ): Promise<Outcome<T>> {
    const before = this.#fields.state;
    const performed = this.#perform((domain) => operation(this.#drawingOperations ?? domain));
    this.#unstored.add(performed);
    const outcome = await performed;
    this.#unstored.delete(performed);
    const step = outcome.ok ? undoStep(kind, id, before, this.#fields.state, label) : null;
    if (step !== null) {
      this.#undoSteps.push(step);
      if (this.#undoSteps.length > UNDO_DEPTH) this.#undoSteps.shift();
      this.#notify(step.label, { kind: "undo" });
    }
    return outcome;
  }

  async #undo(): Promise<boolean> {
    // An action already on screen is undone even while the host is still storing it.
    while (this.#unstored.size > 0) await Promise.all(this.#unstored);
    const opened = this.#opened;
    const step = this.#undoSteps.pop();
    if (opened === null || step === undefined) {
      this.#notify("Nothing to undo");
      return false;
    }
    const outcome = await this.#perform(async (domain) => {
      const batch = new ChangeBatch(opened.clock);
      const state = await domain.state();
      writeUndo(step, state, batch, this.#newId);
      await this.#appendDrawn(domain, state, batch.changes);
    });
    if (outcome.ok) this.#notify("Undone");
    return outcome.ok;
  }

  /**
   * Appends changes worked out from the fold `from`, drawing them at once when the state shown
   * stands for that fold and they only set fields of records it holds: the host's answer then
   * only confirms them. A failed append draws the earlier state again.
   */
  async #appendDrawn(domain: DomainService, from: State, changes: readonly Change[]) {
    const shown = this.#fields.state;
    const ahead = this.#folded === from ? aheadState(shown, changes) : null;
    if (ahead !== null) {
      this.#folded = null;
      this.#drawn = { state: ahead, changes };
      this.#update({ state: ahead });
    }
    try {
      await domain.append(changes);
    } catch (error) {
      if (ahead !== null && this.#fields.state === ahead) {
        this.#folded = from;
        this.#drawn = null;
        this.#update({ state: shown });
      }
      throw error;
    }
  }

  #notify(text: string, action: ToastAction | null = null): void {
    const shown = this.#showMessage(text, action);
    setTimeout(
      () => {
        if (this.#messageVersion === shown) this.#showMessage(null);
      },
      action === null ? NOTIFY_MS : ACTION_TOAST_MS,
    );
  }

  /** Each action of the table, running its operation through #perform. */
  #operationActions(): OperationActions {
    const actions: Record<string, unknown> = {};
    const bind = (name: OperationName, checked: boolean) => {
      const kind = UNDOABLE[name];
      const run = (operations: BoundOperations, args: never[]) =>
        (operations[name] as (...args: never[]) => Promise<unknown>)(...args);
      return async (...args: never[]) => {
        const operation = (operations: BoundOperations) => run(operations, args);
        const { ok } =
          kind === undefined
            ? await this.#perform(operation)
            : await this.#performUndoable(kind, args[0] as string, operation);
        return checked ? ok : undefined;
      };
    };
    for (const [action, name] of Object.entries(CHECKED_ACTIONS))
      actions[action] = bind(name, true);
    for (const [action, name] of Object.entries(PLAIN_ACTIONS)) actions[action] = bind(name, false);
    return actions as OperationActions;
  }

  #onFocus(): void {
    this.#update({ today: localDateKey(this.#now()) });
    this.#dayTimer.restart();
    this.#reminders.reconcile();
    void this.#sync.runNow(false);
  }

  #onNewDay(): void {
    this.#update({ today: localDateKey(this.#now()) });
    this.#reload().catch((error: unknown) =>
      this.#showMessage(failureMessage(error, "Something went wrong")),
    );
  }

  #showMessage(message: string | null, toastAction: ToastAction | null = null): number {
    this.#messageVersion += 1;
    this.#update({ message, toastAction });
    return this.#messageVersion;
  }

  #update(fields: Partial<TodoFields>): void {
    const current = this.#fields;
    const changed = (Object.keys(fields) as (keyof TodoFields)[]).some(
      (key) => fields[key] !== current[key],
    );
    if (!changed) return;
    this.#fields = { ...current, ...fields };
    for (const listener of this.#listeners) listener();
  }

  #actions(): TodoActions {
    const today = () => localDateKey(this.#now());
    return {
      ...this.#operationActions(),
      quickAdd: async (
        text,
        projectId = null,
        sectionId = null,
        dueOverride = null,
        overrides = {},
        description,
      ) => {
        const task = { text, projectId, sectionId, dueOverride, overrides, description };
        const outcome = await this.#perform((domain) =>
          domain.addTask(quickAddTask(this.#fields.state, task, this.#now())),
        );
        // A task sent elsewhere leaves the list on screen: say where it went.
        const added = outcome.ok ? this.#fields.state.tasks.get(outcome.value) : undefined;
        const project = added?.projectId ? this.#fields.state.projects.get(added.projectId) : null;
        if (project && project.id !== projectId) {
          this.#notify(`Added to ${project.name}`, {
            kind: "project",
            id: project.id,
            name: project.name,
          });
        }
        return outcome.ok;
      },
      complete: async (taskId) => {
        // A repeating task moves on rather than closing; its undo puts the due value back.
        await this.#performUndoable(
          "task",
          taskId,
          (operations) => operations.completeTask(taskId, today()),
          "Task completed",
        );
      },
      addPage: async (projectId, title, options) => {
        const outcome = await this.#perform((domain) => domain.addPage(projectId, title, options));
        return outcome.ok ? outcome.value : null;
      },
      updatePage: async (id, patch, options = {}) =>
        (await this.#perform((domain) => domain.updatePage(id, patch), options)).ok,
      backup: async () => {
        const opened = this.#opened;
        if (opened === null) return null;
        try {
          return await writeBackup(opened.log, this.#now());
        } catch (error) {
          this.#showMessage(failureMessage(error, "Could not make the backup"));
          return null;
        }
      },
      restore: async (bytes) => {
        const opened = this.#opened;
        if (opened === null) return null;
        try {
          const added = await restoreBackup(bytes, {
            log: opened.log,
            receive: (hlc) => opened.clock.receive(hlc),
          });
          await this.#load(opened);
          this.#sync.trigger();
          return added;
        } catch (error) {
          this.#showMessage(failureMessage(error, "Could not restore the backup"));
          return null;
        }
      },
      sync: (manual = false) => this.#sync.runNow(manual),
      fullResync: () => {
        this.#fullResync = true;
        return this.#sync.runNow(true);
      },
      dismissMessage: () => {
        this.#showMessage(null);
      },
      notify: (text, action) => this.#notify(text, action),
      undo: () => this.#undo(),
    };
  }
}
