// The service's requests and approvals.
import { apiClient } from "../api/apiClient";

export function getMyRequests() {
  return apiClient.get<unknown>("/organisation/requests-approvals/current-user");
}

export function createRequest(body: Record<string, unknown>) {
  return apiClient.post<unknown>("/organisation/requests-approvals", body);
}
