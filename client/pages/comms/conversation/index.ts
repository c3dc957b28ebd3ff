export { Conversation } from './Conversation';
export { hashQuery } from './hashQuery';
export { decodeRoomId } from './roomModel';
export { linkify } from './linkify';
