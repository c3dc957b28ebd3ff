// The event model: every record type, table and planning rule, by name.
export * from './types';
export * from './tables';
export * from './records';
