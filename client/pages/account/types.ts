// Records of the account pages, as the service sends them.
import type { PhaseId } from '../../model';

export interface EventOverview {
  id: string;
  title: string;
  role: string;
  type: string;
  start: number;
  end: number;
  tz: string;
  phase: PhaseId;
  color?: string;
  readiness?: { state: string; score: number; label: string };
  counts: { overdue: number; blocked: number };
  mine: { overdue: number; today: number; approvals: number; next?: { title: string; due?: number } };
  unread: number;
}

export interface EventTemplate {
  key: string;
  name: string;
  blurb: string;
  activities: { icon: string; n: number }[];
  type?: string;
}

export interface SavedTemplate {
  id: string;
  name: string;
}

/** The device's own time-zone name. */
export function deviceTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}
