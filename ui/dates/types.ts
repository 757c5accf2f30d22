// Shared date types: the domain and the views import these too.

/** A local calendar day as "YYYY-MM-DD"; compares as text in date order. */
export type DateKey = string;

/** A time of day as "HH:MM", 00:00 to 23:59; compares as text in time order. */
export type TimeText = string;

export type RecurrenceUnit = "day" | "week" | "month" | "weekday";

export interface RecurrenceRule {
  unit: RecurrenceUnit;
  interval: number;
  /** 0 (Sunday) to 6 (Saturday); never empty when present. */
  weekdays?: number[];
  /** 1 to 31; a shorter month gets its last day. */
  dayOfMonth?: number;
  /** "every!": the next date counts from the day of completion. */
  fromCompletion: boolean;
}

export interface DueValue {
  date: DateKey;
  time: TimeText | null;
  /** Present only with `time` set and later than it; never written as null. */
  endTime?: TimeText;
  recurrence: RecurrenceRule | null;
}

/** 1 (highest) to 4 (no priority). */
export type Priority = 1 | 2 | 3 | 4;

/** A project that a quick-add tag may name. */
export interface TaggableProject {
  id: string;
  name: string;
}

export interface QuickAddResult {
  title: string;
  due: DueValue | null;
  priority: Priority;
  projectId: string | null;
}

/** Which kind of phrase a stretch of the typed line was read as. */
export type PhraseKind = "project" | "priority" | "date" | "time" | "recurrence";

/** A phrase taken from the typed line, by its place in that line. */
export interface PhraseSpan {
  kind: PhraseKind;
  start: number;
  end: number;
}

/** The quick-add result with the places of the phrases it was read from. */
export interface QuickAddReading {
  result: QuickAddResult;
  /** In the order of the line. */
  spans: PhraseSpan[];
}

export interface DuePhraseResult {
  due: DueValue | null;
  rest: string;
}

export interface RecurrencePhraseResult {
  recurrence: RecurrenceRule;
  rest: string;
}

/** What the due text field reads: a due value (null for none) or the message to show. */
export type DueTextResult = { due: DueValue | null } | { error: string };

export interface MonthGridCell {
  date: DateKey;
  /** True when the day lies in the month shown. */
  inMonth: boolean;
}

export type QuickDateId = "today" | "tomorrow" | "next-week";

export interface QuickDate {
  id: QuickDateId;
  date: DateKey;
}

export type RepeatChoiceId = "none" | "day" | "weekday" | "week" | "month";

export interface RepeatChoice {
  id: RepeatChoiceId;
  label: string;
  recurrence: RecurrenceRule | null;
}

export type DueBucket = "overdue" | "today" | "tomorrow" | "week" | "later";
