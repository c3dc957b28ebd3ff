// The event model: every record type, table and planning rule, by name.
export * from './types';
export * from './tables';
export * from './records';
export { roundHalfUp } from './round';
export * from './permissions';
export * from './progress';
export * from './readiness';
export * from './criticalPath';
export * from './conflicts';
export * from './phase';
export * from './myDay';
export * from './runRules';
export * from './format';
export * from './summaries';
export * from './rooms';
export * from './notify';
export * from './overview';
